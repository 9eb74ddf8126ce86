/*
 * Runs text media commands against a map of named devices and wraps them in fixed-alias helper
 * functions for the rest of the program. Ausfuehren handles one command at a time: it parses the
 * text and calls the handler the parsed command names. The handlers look up devices in geraete_
 * under geraeteSperre_ and close or serve them only after that lock is released. Players and
 * recorders are served either by a worker thread that wakes every 5 ms or by the driver's own
 * serving callback. The wrapper functions at the end all act on the alias TempMCI of the layer
 * GlobaleMedienschicht creates on first use.
 */
#include "media/medienschicht.h"

#include "media/geraete.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <vector>

namespace sonabel {

Medienschicht::Medienschicht(std::unique_ptr<Klangtreiber> treiber) : treiber_(std::move(treiber)) {
    if (treiber_->Echtzeit()) {
        // The wait returns early once ende_ is set, so shutdown need not wait out the 5 ms.
        arbeiter_ = std::thread([this] {
            while (!ende_.load()) {
                Bedienen();
                std::unique_lock<std::mutex> lock(weckSperre_);
                wecker_.wait_for(lock, std::chrono::milliseconds(5),
                                 [this] { return ende_.load(); });
            }
        });
    } else {
        // Without a real-time driver the layer starts no thread, and devices are served only when
        // the driver calls this callback.
        treiber_->BedienungSetzen([this] { Bedienen(); });
    }
}

Medienschicht::~Medienschicht() {
    {
        // Setting ende_ under weckSperre_ means the worker cannot test the predicate, miss this
        // notify and then sleep on.
        std::lock_guard<std::mutex> lock(weckSperre_);
        ende_ = true;
    }
    wecker_.notify_all();
    if (arbeiter_.joinable()) {
        arbeiter_.join();
    }
    // Devices hold a reference to *treiber_, so they are closed and dropped before the driver is
    // released.
    for (auto& [name, geraet] : geraete_) {
        geraet->Schliessen();
    }
    geraete_.clear();
    treiber_->BedienungSetzen(nullptr);
    treiber_.reset();
}

void Medienschicht::Bedienen() {
    // Serving works on copied shared pointers outside the lock, so a device closed meanwhile stays
    // alive until its Bedienen returns.
    std::vector<std::shared_ptr<Geraet>> liste;
    {
        std::lock_guard<std::mutex> lock(geraeteSperre_);
        for (auto& [name, geraet] : geraete_) {
            liste.push_back(geraet);
        }
    }
    for (auto& geraet : liste) {
        geraet->Bedienen();
    }
}

// Aliases are stored in lower case but paths as given, so the exact name is tried first; "TempMCI"
// misses and then finds "tempmci".
std::shared_ptr<Geraet> Medienschicht::Finden(const std::string& name) {
    std::lock_guard<std::mutex> lock(geraeteSperre_);
    auto it = geraete_.find(name);
    if (it == geraete_.end()) {
        it = geraete_.find(Klein(name));
    }
    return it == geraete_.end() ? nullptr : it->second;
}

int Medienschicht::PfadOeffnen(const std::string& pfad, const std::string& typ,
                               const std::string& schluessel) {
    // An empty type falls back to the file extension: "song.WAV" gives "waveaudio", "song.mp3"
    // does not.
    bool welle = Klein(typ) == "waveaudio" || (typ.empty() && Geraetetyp(pfad) == "waveaudio");
    auto geraet = std::make_shared<Abspielgeraet>(ausgabemischer_, *treiber_, pfad, welle);
    // The device is opened before the lock is taken; if opening fails, the map keeps whatever was
    // under the key.
    if (int f = geraet->Oeffnen(); f != MedienOk) {
        return f;
    }
    std::shared_ptr<Geraet> altes;
    {
        std::lock_guard<std::mutex> lock(geraeteSperre_);
        auto& platz = geraete_[schluessel];
        altes = std::move(platz);
        platz = geraet;
    }
    if (altes) {
        altes->Schliessen();
    }
    return MedienOk;
}

int Medienschicht::Oeffnen(const Befehl& b, std::string&) {
    // The key is the lower-case alias, or the path exactly as written when there is no alias.
    std::string schluessel = b.alias.empty() ? b.geraet : Klein(b.alias);
    bool neu = Klein(b.geraet) == "new";
    if (neu && b.alias.empty()) {
        return FehlerParameter;
    }
    // An alias already in use is refused rather than replaced; a path key is replaced by
    // PfadOeffnen.
    if (!b.alias.empty() && Finden(schluessel)) {
        return FehlerAliasVergeben;
    }
    if (neu) {
        if (Klein(b.typ) != "waveaudio") {
            return FehlerNichtMoeglich;
        }
        std::lock_guard<std::mutex> lock(geraeteSperre_);
        geraete_[schluessel] = std::make_shared<Aufnahmegeraet>(*treiber_);
        return MedienOk;
    }
    // A path opened again without an alias is read anew: the file may have been rewritten.
    return PfadOeffnen(b.geraet, b.typ, schluessel);
}

int Medienschicht::Schliessen(const Befehl& b, std::string&) {
    std::vector<std::shared_ptr<Geraet>> weg;
    {
        std::lock_guard<std::mutex> lock(geraeteSperre_);
        if (Klein(b.geraet) == "all") {
            for (auto& [name, geraet] : geraete_) {
                weg.push_back(geraet);
            }
            geraete_.clear();
        } else {
            auto it = geraete_.find(b.geraet);
            if (it == geraete_.end()) {
                it = geraete_.find(Klein(b.geraet));
            }
            if (it != geraete_.end()) {
                weg.push_back(it->second);
                geraete_.erase(it);
            }
        }
    }
    for (auto& geraet : weg) {
        geraet->Schliessen();
    }
    // "close all" succeeds even when nothing is open; a single unknown name is an error.
    return weg.empty() && Klein(b.geraet) != "all" ? FehlerUnbekanntesGeraet : MedienOk;
}

template <typename Aktion>
int Medienschicht::AmGeraet(const Befehl& b, bool oeffnet, Aktion aktion) {
    auto geraet = Finden(b.geraet);
    // A file path names its own device, opened by the first command that needs the medium.
    if (!geraet && oeffnet && b.geraet.find('/') != std::string::npos) {
        if (int f = PfadOeffnen(b.geraet, {}, b.geraet); f != MedienOk) {
            return f;
        }
        geraet = Finden(b.geraet);
    }
    if (!geraet) {
        return FehlerUnbekanntesGeraet;
    }
    return aktion(*geraet);
}

int Medienschicht::Setzen(const Befehl& b, std::string&) {
    return AmGeraet(b, true, [&](Geraet& g) { return g.Setzen(b); });
}

int Medienschicht::Abspielen(const Befehl& b, std::string&) {
    return AmGeraet(b, true, [&](Geraet& g) {
        int f = g.Abspielen(b);
        // With wait set this blocks until playback ends, and every other command waits too,
        // because Ausfuehren holds befehle_ for the whole call.
        if (f == MedienOk && b.warten) {
            g.WartenBisFertig();
        }
        return f;
    });
}

int Medienschicht::Pause(const Befehl& b, std::string&) {
    // Pause, resume and stop never open a path: with nothing open there is nothing to halt.
    return AmGeraet(b, false, [](Geraet& g) { return g.Pause(); });
}

int Medienschicht::Fortsetzen(const Befehl& b, std::string&) {
    return AmGeraet(b, false, [](Geraet& g) { return g.Fortsetzen(); });
}

int Medienschicht::Stop(const Befehl& b, std::string&) {
    return AmGeraet(b, false, [](Geraet& g) { return g.Stop(); });
}

int Medienschicht::Suchen(const Befehl& b, std::string&) {
    return AmGeraet(b, true, [&](Geraet& g) { return g.Suchen(b); });
}

int Medienschicht::Aufnehmen(const Befehl& b, std::string&) {
    return AmGeraet(b, false, [&](Geraet& g) { return g.Aufnehmen(b); });
}

int Medienschicht::Speichern(const Befehl& b, std::string&) {
    return AmGeraet(b, false, [&](Geraet& g) { return g.Speichern(b); });
}

int Medienschicht::Loeschen(const Befehl& b, std::string&) {
    return AmGeraet(b, false, [&](Geraet& g) { return g.Loeschen(b); });
}

int Medienschicht::Status(const Befehl& b, std::string& antwort) {
    return AmGeraet(b, false, [&](Geraet& g) { return g.Status(b.frage, antwort); });
}

// put, window: the layer has no picture to place, but the device must exist.
int Medienschicht::Anzeigen(const Befehl& b, std::string&) {
    return AmGeraet(b, false, [](Geraet&) { return int{MedienOk}; });
}

MedienErgebnis Medienschicht::Ausfuehren(std::string_view text) {
    // One lock over parsing and running keeps commands from different threads from interleaving.
    std::lock_guard<std::mutex> lock(befehle_);
    auto gelesen = BefehlLesen(text);
    if (auto* fehler = std::get_if<Medienfehler>(&gelesen)) {
        return {*fehler, {}};
    }
    const Befehl& befehl = std::get<Befehl>(gelesen);
    MedienErgebnis ergebnis;
    // The parsed command carries a member-function pointer to one of the handlers above.
    ergebnis.fehler = (this->*befehl.ausfuehren)(befehl, ergebnis.antwort);
    if (ergebnis.fehler != MedienOk) {
        // A reply is returned only on success, so callers never read text from a failed command.
        ergebnis.antwort.clear();
    }
    return ergebnis;
}

// ---- The program-wide layer and the player wrappers ----

namespace {

std::mutex globalSperre;
std::unique_ptr<Medienschicht>& GlobalePlatz() {
    static std::unique_ptr<Medienschicht> schicht;
    return schicht;
}

// Reads only the leading digits: "12345 ms" gives 12345, a non-digit first character or an error
// gives 0, and "99999999999" is capped at 2147483647.
std::int32_t ZahlAmAnfang(const MedienErgebnis& e) {
    if (e.fehler != MedienOk) {
        return 0;
    }
    double wert = 0;
    for (char c : e.antwort) {
        if (c < '0' || c > '9') {
            break;
        }
        wert = wert * 10 + (c - '0');
    }
    return static_cast<std::int32_t>(std::min(std::round(wert), 2147483647.0));
}

} // namespace

Medienschicht& GlobaleMedienschicht() {
    std::lock_guard<std::mutex> lock(globalSperre);
    auto& platz = GlobalePlatz();
    if (!platz) {
        platz = std::make_unique<Medienschicht>(PortAudioTreiber());
    }
    return *platz;
}

void MedienschichtSetzen(std::unique_ptr<Medienschicht> schicht) {
    std::lock_guard<std::mutex> lock(globalSperre);
    GlobalePlatz() = std::move(schicht);
}

MedienErgebnis MedienBefehl(std::string_view befehl) {
    return GlobaleMedienschicht().Ausfuehren(befehl);
}

std::optional<std::string> MedienHinweis() {
    return GlobaleMedienschicht().Treiber().Hinweis();
}

// The extension after the last dot is lower-cased: "a/b.MID" gives "Sequencer", no dot gives an
// empty type, and an unlisted extension gives "MPEGVideo".
std::string Geraetetyp(std::string_view pfad) {
    auto punkt = pfad.rfind('.');
    if (punkt == std::string_view::npos) {
        return {};
    }
    std::string endung = Klein(pfad.substr(punkt + 1));
    struct Zeile {
        std::string_view endung, typ;
    };
    static constexpr std::array<Zeile, 20> kTypen = {{
        {"mid", "Sequencer"},  {"midi", "Sequencer"}, {"rmi", "Sequencer"},  {"wav", "waveaudio"},
        {"cda", "CDAudio"},    {"aif", "MPEGVideo"},  {"aifc", "MPEGVideo"}, {"aiff", "MPEGVideo"},
        {"au", "MPEGVideo"},   {"mp3", "MPEGVideo"},  {"snd", "MPEGVideo"},  {"wma", "MPEGVideo2"},
        {"mpeg", "MPEGVideo"}, {"mpg", "MPEGVideo"},  {"m1v", "MPEGVideo"},  {"mp2", "MPEGVideo"},
        {"mpa", "MPEGVideo"},  {"mpe", "MPEGVideo"},  {"avi", "AVIVideo"},   {"wmv", "MPEGVideo2"},
    }};
    for (const auto& zeile : kTypen) {
        if (zeile.endung == endung) {
            return std::string(zeile.typ);
        }
    }
    return "MPEGVideo";
}

// A path with a space is quoted so the parser reads it as one word: "my song.wav" becomes "\"my
// song.wav\"".
std::string PfadImBefehl(std::string_view pfad) {
    if (pfad.find(' ') == std::string_view::npos) {
        return std::string(pfad);
    }
    return "\"" + std::string(pfad) + "\"";
}

void MedienOeffnen(const std::string& pfad) {
    // The alias TempMCI is refused while it is open, so the previous medium must be closed first.
    // Results of these wrapper commands are ignored.
    MedienBefehl("open " + PfadImBefehl(pfad) + " type " + Geraetetyp(pfad) + " alias TempMCI");
    // Milliseconds make the "from" of MedienAbspielen and the numbers read by MedienLaenge and
    // MedienPosition agree.
    MedienBefehl("set TempMCI time format milliseconds");
}

void MedienAbspielen(std::int32_t positionMs) {
    MedienBefehl("play TempMCI from " + std::to_string(positionMs));
    // put only checks that TempMCI exists.
    MedienBefehl("put TempMCI destination");
}

void MedienStop() {
    MedienBefehl("stop TempMCI");
}
void MedienSchliessen() {
    MedienBefehl("close TempMCI");
}
void MedienPause() {
    MedienBefehl("pause TempMCI");
}

void MedienFortsetzen() {
    // Like MedienAbspielen, resuming is followed by put.
    MedienBefehl("resume TempMCI");
    MedienBefehl("put TempMCI destination");
}

std::int32_t MedienLaenge() {
    return ZahlAmAnfang(MedienBefehl("status TempMCI length"));
}
std::int32_t MedienPosition() {
    return ZahlAmAnfang(MedienBefehl("status TempMCI position"));
}

} // namespace sonabel
