#pragma once
// What every command of sonabel-cli shares: the exit codes, the usage error, reading a number
// and the report of an operation's result, so that all commands answer scripts alike.
#include "core/ergebnis.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace sonabel {

inline constexpr int Erfolg = 0;       // done
inline constexpr int Fehlschlag = 1;   // refused or failed
inline constexpr int Aufruffehler = 2; // the call itself is wrong

// The arguments of a command, after its word, and the options of its row that the call gave
// (they may stand anywhere after the word and do not count as arguments).
class Argumente {
  public:
    Argumente(std::span<const std::string_view> woerter,
              std::span<const std::string_view> optionen = {})
        : woerter_(woerter), optionen_(optionen) {}
    std::string_view operator[](std::size_t i) const { return woerter_[i]; }
    std::size_t size() const { return woerter_.size(); }
    bool Option(std::string_view name) const {
        for (auto option : optionen_) {
            if (option == name) {
                return true;
            }
        }
        return false;
    }

  private:
    std::span<const std::string_view> woerter_;
    std::span<const std::string_view> optionen_;
};

// Names the fault of a call on stderr, with where to find help.
inline int Aufruf(const std::string& text) {
    std::fprintf(stderr, "%s\nHilfe: sonabel-cli --help\n", text.c_str());
    return Aufruffehler;
}

// Prints a message on stdout when the command succeeded, else on stderr.
inline int Melden(bool erfolg, const std::string& meldung) {
    if (!meldung.empty()) {
        std::fprintf(erfolg ? stdout : stderr, "%s\n", meldung.c_str());
    }
    return erfolg ? Erfolg : Fehlschlag;
}

// Prints the window's message of a result.
inline int Melden(const Ergebnis& ergebnis) {
    return Melden(Erfolgreich(ergebnis), ergebnis.meldung);
}

// The whole text as a number, or nullopt (no sign but '-', nothing after the number). "nan"
// and "inf", which from_chars reads, are no number a command takes: a NaN passes every range
// check that is written as "below the least or above the greatest".
template <typename Zahl> std::optional<Zahl> Gelesen(std::string_view text) {
    Zahl wert{};
    auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc() || ende != text.data() + text.size()) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<Zahl>) {
        if (!std::isfinite(wert)) {
            return std::nullopt;
        }
    }
    return wert;
}

} // namespace sonabel
