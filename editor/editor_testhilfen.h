#pragma once
// Stand-ins for the editor's tests: a main window that notes what it is asked, and a player
// that notes every command and reports the position the test sets.
#include "editor/editorsteuerung.h"
#include "fenster/hauptfenster.h"
#include "tests/fixtures.h"

#include <QCoreApplication>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace sonabel {

class FalschesHauptfenster : public Hauptfenster {
  public:
    explicit FalschesHauptfenster(const TestOrdner& ordner) {
        fenster_.setWindowTitle(Programmtitel);
        sitzung_.aufnahmeordner = ordner.OrdnerText();
        sitzung_.einstellungen.sprungweite = 100;
    }
    void Waehlen(const std::string& name) {
        sitzung_.gewaehlterDateiname = name;
        sitzung_.aktuelleDatei = sitzung_.aufnahmeordner + name;
    }
    Sitzung& Zustand() override { return sitzung_; }
    QWidget* Fenster() override { return &fenster_; }
    void KnoepfeVerbergen() override {}
    void KnoepfeZeigen() override {}
    void BusyanzeigeZeigen() override {}
    void BusyanzeigeVerbergen() override {}
    void WiedergabeStoppen() override { aufrufe.push_back("WiedergabeStoppen"); }
    void WartesignalStarten() override { aufrufe.push_back("WartesignalStarten"); }
    void WartesignalStoppen() override { aufrufe.push_back("WartesignalStoppen"); }
    void WartesignalErneuern() override { ++bloecke; }
    void ListeAktualisieren() override { aufrufe.push_back("ListeAktualisieren"); }
    void NaechsterTrackname() override { aufrufe.push_back("NaechsterTrackname"); }
    QStringList ListenEintraege() const override { return {}; }
    void ListeFokussieren() override { aufrufe.push_back("ListeFokussieren"); }
    void AufnahmeknopfFokussieren() override { aufrufe.push_back("AufnahmeknopfFokussieren"); }
    void LaufbandZeigen(const QString&) override {}

    std::vector<std::string> aufrufe;
    int bloecke = 0;

  private:
    Sitzung sitzung_;
    QWidget fenster_;
};

// Notes every player command; the test sets what the user hears now.
class FalscherSpieler : public Editorspieler {
  public:
    void Oeffnen(const std::string& pfad) override {
        befehle.push_back("open " + std::filesystem::path(pfad).filename().string());
    }
    void Schliessen() override { befehle.push_back("close"); }
    void Abspielen(std::int64_t von, std::optional<std::int64_t> bis) override {
        befehle.push_back("play " + std::to_string(von) +
                          (bis ? " to " + std::to_string(*bis) : std::string()));
    }
    void AbspielenUndWarten(std::int64_t von, std::int64_t bis) override {
        befehle.push_back("play " + std::to_string(von) + " to " + std::to_string(bis) + " wait");
    }
    void Stop() override { befehle.push_back("stop"); }
    void Pause() override { befehle.push_back("pause"); }
    void Suchen(std::int64_t ms) override { befehle.push_back("seek " + std::to_string(ms)); }
    std::int64_t Position() override { return position; }
    std::int64_t Laenge() override { return laenge; }
    void DateiAbspielen(const std::string& pfad) override {
        befehle.push_back("play " + std::filesystem::path(pfad).filename().string());
    }
    // Closing a file's device is noted apart: it happens before every rewrite.
    void DateiSchliessen(const std::string& pfad) override {
        geschlosseneDateien.push_back(std::filesystem::path(pfad).filename().string());
    }

    std::vector<std::string> befehle;
    std::vector<std::string> geschlosseneDateien;
    std::int64_t position = 0;
    std::int64_t laenge = 10000;
};

} // namespace sonabel
