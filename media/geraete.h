#pragma once
// The two kinds of media device: the player of a file medium and the recorder.
#include "media/befehl.h"
#include "media/dekodierer.h"
#include "media/klang.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace sonabel {

class Geraet {
  public:
    virtual ~Geraet() = default;
    virtual int Setzen(const Befehl&) { return FehlerNichtMoeglich; }
    virtual int Abspielen(const Befehl&) { return FehlerNichtMoeglich; }
    virtual int Pause() { return FehlerNichtMoeglich; }
    virtual int Fortsetzen() { return FehlerNichtMoeglich; }
    virtual int Stop() = 0;
    virtual int Suchen(const Befehl&) { return FehlerNichtMoeglich; }
    virtual int Aufnehmen(const Befehl&) { return FehlerNichtMoeglich; }
    virtual int Speichern(const Befehl&) { return FehlerNichtMoeglich; }
    virtual int Loeschen(const Befehl&) { return FehlerNichtMoeglich; }
    virtual int Status(StatusFrage frage, std::string& antwort) = 0;
    virtual void WartenBisFertig() {}
    // Worker thread: decode ahead or write captured samples.
    virtual void Bedienen() {}
    // Releases streams and the mixer; called on the command thread before the device goes.
    virtual void Schliessen() = 0;
};

class Abspielgeraet : public Geraet {
  public:
    Abspielgeraet(Ausgabemischer& ausgabemischer, Klangtreiber& treiber, std::string pfad,
                  bool welle);
    ~Abspielgeraet() override;
    int Oeffnen(); // 0 or an error number
    int Setzen(const Befehl& b) override;
    int Abspielen(const Befehl& b) override;
    int Pause() override;
    int Fortsetzen() override;
    int Stop() override;
    int Suchen(const Befehl& b) override;
    int Speichern(const Befehl& b) override;
    int Loeschen(const Befehl& b) override;
    int Status(StatusFrage frage, std::string& antwort) override;
    void WartenBisFertig() override;
    void Bedienen() override;
    void Schliessen() override;

  private:
    struct Kennung {
        ino_t inode = 0;
        std::int64_t groesse = 0, zeit = 0;
        bool operator==(const Kennung&) const = default;
    };
    static Kennung KennungLesen(const std::string& pfad);
    std::int64_t MsZuFrames(std::int64_t ms) const;
    std::int64_t FramesZuMs(double frames) const;
    std::int64_t LaengeFrames();
    double Hoerposition();
    // Places a new segment at `von` (medium frames) that plays to `bis`; `abspielen` starts it.
    int SegmentStarten(std::int64_t von, std::int64_t bis, bool abspielen);
    // Continues the current segment (after pause or stop) up to `bis`.
    void Weiter(std::int64_t bis);
    void Dekodieren(std::int64_t hoechstensAusgabeFrames); // under dekodSperre_

    Ausgabemischer& ausgabemischer_;
    Klangtreiber& treiber_;
    std::string pfad_;
    bool welle_;
    Kennung kennung_;
    int tempo_ = 1000;
    bool pausiert_ = false;
    bool segment_ = false;  // a segment was placed since the medium was opened
    std::int64_t ziel_ = 0; // end of the current play range, medium frames

    std::mutex dekodSperre_;
    std::unique_ptr<GeschnittenerDekodierer> dekoder_;
    std::unique_ptr<Aufbereitung> aufbereitung_;
    std::int64_t dekodPos_ = 0, dekodEnde_ = 0;
    bool dekodFertig_ = true;
    std::vector<std::int16_t> roh_, aufbereitet_;

    Klangstrom klangstrom_;
};

class Aufnahmegeraet : public Geraet, public Eingabeziel {
  public:
    explicit Aufnahmegeraet(Klangtreiber& treiber);
    ~Aufnahmegeraet() override;
    int Setzen(const Befehl& b) override;
    int Aufnehmen(const Befehl& b) override;
    int Pause() override;
    int Fortsetzen() override;
    int Stop() override;
    int Suchen(const Befehl& b) override;
    int Speichern(const Befehl& b) override;
    int Status(StatusFrage frage, std::string& antwort) override;
    void Bedienen() override;
    void Schliessen() override;
    void Empfangen(const void* daten, unsigned long frames) override;

  private:
    void Abfliessen();
    void Verwerfen();
    int EingangsBreite() const { return bits_ > 16 ? 4 : 2; }

    Klangtreiber& treiber_;
    int bits_ = 8, rate_ = 11025, kanaele_ = 1;
    Ring<std::uint8_t> ring_{1 << 22};
    std::atomic<bool> pausiert_{false};
    std::atomic<int> bytesProFrame_{2};
    int eingangsKanaele_ = 1; // of the open stream's frames; under dateiSperre_
    std::atomic<std::uint64_t> verloren_{0};
    bool nimmtAuf_ = false;
    std::mutex dateiSperre_;
    std::FILE* daten_ = nullptr;
    std::int64_t datenBytes_ = 0;
    std::unique_ptr<Eingabestrom> strom_; // last member: ends before the ring goes
};

} // namespace sonabel
