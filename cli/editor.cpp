// The editor's byte operations: times in milliseconds as the editor's marks hold them;
// block.wav is the one in the folder of the track. Each edit is one step of the folder's
// history, named as the editor's key names it.
#include "cli/handler.h"
#include "core/verlauf.h"
#include "editor/bearbeitung.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sonabel::cli {

namespace fs = std::filesystem;

namespace {

// The track of a command, its folder and the block file in it.
struct Spurangabe {
    fs::path spur;
    fs::path ordner;
    fs::path blockdatei;
};
Spurangabe Spur(std::string_view text) {
    Spurangabe angabe;
    angabe.spur = fs::path(std::string(text));
    angabe.ordner = fs::absolute(angabe.spur).parent_path();
    angabe.blockdatei = angabe.ordner / BlockDateiname;
    return angabe;
}

// Milliseconds or seconds: a whole number from 0; nullopt after naming the fault.
std::optional<std::int64_t> Zeit(std::string_view text) {
    auto wert = Gelesen<std::int64_t>(text);
    if (!wert && !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
        Aufruf("Die Zahl ist zu groß: " + std::string(text));
        return std::nullopt;
    }
    if (!wert || *wert < 0) {
        Aufruf("Zeiten und Sekunden müssen ganze Zahlen ab 0 sein: " + std::string(text));
        return std::nullopt;
    }
    return wert;
}

// Every argument from `ab` on read as a time; nullopt after the first fault.
std::optional<std::vector<std::int64_t>> Zeiten(Argumente a, std::size_t ab) {
    std::vector<std::int64_t> zeiten;
    for (std::size_t i = ab; i < a.size(); ++i) {
        auto zeit = Zeit(a[i]);
        if (!zeit) {
            return std::nullopt;
        }
        zeiten.push_back(*zeit);
    }
    return zeiten;
}

// True when `zeiten` all lie within the track (or it is no track the editor can change, which
// the operation refuses itself); else false after naming the first time past its end and the
// track's length.
bool ImTrack(const fs::path& spur, std::span<const std::int64_t> zeiten) {
    auto format = BearbeitbaresFormat(SpurOeffnen(spur));
    if (!format) {
        return true;
    }
    const std::int64_t ende = format->EndeMs();
    for (std::int64_t ms : zeiten) {
        if (ms > ende) {
            std::fprintf(
                stderr,
                "Die Zeit %lld ms liegt hinter dem Ende von %s; der Track ist %lld ms lang.\n",
                static_cast<long long>(ms), spur.filename().string().c_str(),
                static_cast<long long>(ende));
            return false;
        }
    }
    return true;
}

} // namespace

int BlockSpeichern(Argumente a) {
    auto z = Zeiten(a, 1);
    if (!z) {
        return Aufruffehler;
    }
    const auto s = Spur(a[0]);
    if (!ImTrack(s.spur, *z)) {
        return Fehlschlag;
    }
    Schritt schritt(s.ordner, Schrittname(Editorschritt::BlockSpeichern, s.spur));
    return Melden(sonabel::BlockSpeichern(s.spur, s.blockdatei, (*z)[0], (*z)[1]));
}

int BlockLoeschen(Argumente a) {
    auto z = Zeiten(a, 1);
    if (!z) {
        return Aufruffehler;
    }
    const auto s = Spur(a[0]);
    if (!ImTrack(s.spur, *z)) {
        return Fehlschlag;
    }
    Schritt schritt(s.ordner, Schrittname(Editorschritt::BlockLoeschen, s.spur));
    return Melden(sonabel::BlockLoeschen(s.spur, (*z)[0], (*z)[1]));
}

int BlockTauschen(Argumente a) {
    auto z = Zeiten(a, 1);
    if (!z) {
        return Aufruffehler;
    }
    const auto s = Spur(a[0]);
    if (!ImTrack(s.spur, *z)) {
        return Fehlschlag;
    }
    Schritt schritt(s.ordner, Schrittname(Editorschritt::BlockTauschen, s.spur));
    return Melden(sonabel::BlockTauschen(s.spur, s.blockdatei, (*z)[0]));
}

int Einfuegen(Argumente a) {
    auto bei = Zeit(a[1]);
    if (!bei) {
        return Aufruffehler;
    }
    const auto s = Spur(a[0]);
    if (!ImTrack(s.spur, {&*bei, 1})) {
        return Fehlschlag;
    }
    Schritt schritt(s.ordner, Schrittname(Editorschritt::DateiEinfuegen, s.spur));
    return Melden(DateiEinfuegen(s.spur, *bei, fs::path(std::string(a[2]))));
}

int Stille(Argumente a) {
    auto z = Zeiten(a, 1);
    if (!z) {
        return Aufruffehler;
    }
    if ((*z)[1] < 1 || (*z)[1] > 32000) {
        return Aufruf(StilleBereich);
    }
    const auto s = Spur(a[0]);
    if (!ImTrack(s.spur, {z->data(), 1})) {
        return Fehlschlag;
    }
    Schritt schritt(s.ordner, Schrittname(Editorschritt::StilleEinfuegen, s.spur));
    return Melden(StilleEinfuegen(s.spur, (*z)[0], (*z)[1]));
}

int Entknacken(Argumente a) {
    auto bei = Zeit(a[1]);
    if (!bei) {
        return Aufruffehler;
    }
    const auto s = Spur(a[0]);
    if (!ImTrack(s.spur, {&*bei, 1})) {
        return Fehlschlag;
    }
    Schritt schritt(s.ordner, Schrittname(Editorschritt::Entknacken, s.spur));
    return Melden(sonabel::Entknacken(s.spur, *bei));
}

// The markers as the editor keeps them.
int Zerlegen(Argumente a) {
    auto z = Zeiten(a, 1);
    if (!z) {
        return Aufruffehler;
    }
    const auto s = Spur(a[0]);
    auto format = BearbeitbaresFormat(SpurOeffnen(s.spur));
    if (!format) {
        return Melden(
            AnMarkenZerlegen(s.spur, s.ordner, {})); // refuses the missing or foreign file
    }
    if (!ImTrack(s.spur, *z)) {
        return Fehlschlag;
    }
    Markenliste marken;
    for (std::int64_t ms : *z) {
        auto gesetzt = marken.Setzen(ms, *format);
        if (gesetzt.ausgang == Markenliste::Ausgang::Voll) {
            std::fprintf(stderr, "%s\n", gesetzt.meldung.c_str());
            return Fehlschlag;
        }
    }
    Schritt schritt(s.ordner, Schrittname(Editorschritt::Zerlegen, s.spur));
    return Melden(AnMarkenZerlegen(s.spur, s.ordner, marken.Marken()));
}

} // namespace sonabel::cli
