#pragma once
// The media layer behind MedienBefehl: it reads each command once, finds the device by its
// alias or path and runs the handler that the verb's row of the command table names. Devices: the
// player (a file medium, alias or path) and the recorder ("open new type waveaudio"). A worker
// thread decodes ahead and writes recordings; the audio callbacks only move samples through ring
// buffers.
#include "media/befehl.h"
#include "media/klang.h"
#include "media/medien.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace sonabel {

class Geraet;

class Medienschicht {
  public:
    explicit Medienschicht(std::unique_ptr<Klangtreiber> treiber);
    ~Medienschicht();
    Medienschicht(const Medienschicht&) = delete;
    Medienschicht& operator=(const Medienschicht&) = delete;

    MedienErgebnis Ausfuehren(std::string_view text);
    Klangtreiber& Treiber() { return *treiber_; }
    const Ausgabemischer& Mischer() const { return ausgabemischer_; }
    // Decodes ahead for every player and writes what every recorder has captured.
    void Bedienen();

    // The verbs' handlers (Verbhandler), named by the command table in befehl.cpp.
    int Oeffnen(const Befehl& b, std::string& antwort);
    int Schliessen(const Befehl& b, std::string& antwort);
    int Setzen(const Befehl& b, std::string& antwort);
    int Abspielen(const Befehl& b, std::string& antwort);
    int Pause(const Befehl& b, std::string& antwort);
    int Fortsetzen(const Befehl& b, std::string& antwort);
    int Stop(const Befehl& b, std::string& antwort);
    int Suchen(const Befehl& b, std::string& antwort);
    int Aufnehmen(const Befehl& b, std::string& antwort);
    int Speichern(const Befehl& b, std::string& antwort);
    int Loeschen(const Befehl& b, std::string& antwort);
    int Status(const Befehl& b, std::string& antwort);
    int Anzeigen(const Befehl& b, std::string& antwort); // put, window

  private:
    // Runs `aktion` on the command's device; a file path opens its own device first when
    // `oeffnet` (play, set, seek: the commands that need the medium).
    template <typename Aktion> int AmGeraet(const Befehl& b, bool oeffnet, Aktion aktion);
    std::shared_ptr<Geraet> Finden(const std::string& name);
    int PfadOeffnen(const std::string& pfad, const std::string& typ, const std::string& schluessel);

    std::mutex befehle_;
    Ausgabemischer ausgabemischer_;
    std::unique_ptr<Klangtreiber> treiber_;
    std::mutex geraeteSperre_;
    std::map<std::string, std::shared_ptr<Geraet>> geraete_;
    std::atomic<bool> ende_{false};
    std::mutex weckSperre_;
    std::condition_variable wecker_;
    std::thread arbeiter_;
};

// The layer that MedienBefehl uses: created on first use with the PortAudio driver.
Medienschicht& GlobaleMedienschicht();
// Replaces it (tests put a layer with the test driver in place); nullptr resets.
void MedienschichtSetzen(std::unique_ptr<Medienschicht> schicht);

} // namespace sonabel
