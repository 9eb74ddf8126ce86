/*
 * Stands in for the main window in window tests. It holds a real Sitzung whose recording folder is
 * a TestOrdner, and a plain QWidget to serve as the dialogs' parent. Most overrides only append
 * their name to `aufrufe`, so a test can check which calls a window made and in what order.
 * ListeAktualisieren rebuilds the entries from the tracks found in the folder. WartesignalErneuern
 * is counted in `bloecke` instead of being noted.
 */
#pragma once
// A stand-in for the main window in window tests: a session on a test folder, a list of the
// folder's tracks, and a note of every call the windows make.
#include "fenster/hauptfenster.h"
#include "sitzung/trackliste.h"
#include "tests/fixtures.h"

#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace sonabel {

class FalschesHauptfenster : public Hauptfenster {
  public:
    // The constructor fills the list once and then clears `aufrufe`, so a test sees only the calls
    // made after construction.
    explicit FalschesHauptfenster(const TestOrdner& ordner) {
        fenster_.setWindowTitle(Programmtitel);
        sitzung_.aufnahmeordner = ordner.OrdnerText();
        ListeAktualisieren();
        aufrufe.clear();
    }
    // The file path is the folder text, which ends in '/', plus the name. Nothing is checked here:
    // neither that the file exists nor that the list holds it.
    void Waehlen(const std::string& name) {
        sitzung_.gewaehlterDateiname = name;
        sitzung_.aktuelleDatei = sitzung_.aufnahmeordner + name;
    }

    Sitzung& Zustand() override { return sitzung_; }
    QWidget* Fenster() override { return &fenster_; }
    void KnoepfeVerbergen() override { aufrufe.push_back("KnoepfeVerbergen"); }
    void KnoepfeZeigen() override { aufrufe.push_back("KnoepfeZeigen"); }
    void BusyanzeigeZeigen() override { aufrufe.push_back("BusyanzeigeZeigen"); }
    void BusyanzeigeVerbergen() override { aufrufe.push_back("BusyanzeigeVerbergen"); }
    void WiedergabeStoppen() override { aufrufe.push_back("WiedergabeStoppen"); }
    void WartesignalStarten() override { aufrufe.push_back("WartesignalStarten"); }
    void WartesignalStoppen() override { aufrufe.push_back("WartesignalStoppen"); }
    // This call is counted rather than noted, so `aufrufe` stays readable when it comes often.
    void WartesignalErneuern() override { ++bloecke; }
    // Each entry is the track's name followed by the same fixed details, whatever the file holds.
    void ListeAktualisieren() override {
        aufrufe.push_back("ListeAktualisieren");
        eintraege_.clear();
        for (const auto& name : TracksImOrdner(sitzung_.aufnahmeordner)) {
            eintraege_ << QString::fromStdString(name) + " * 1MB    0:01  16Bit 44,1Khz Stereo";
        }
    }
    void NaechsterTrackname() override { aufrufe.push_back("NaechsterTrackname"); }
    QStringList ListenEintraege() const override { return eintraege_; }
    void ListeVerbergen() override { aufrufe.push_back("ListeVerbergen"); }
    void ListeZeigen() override { aufrufe.push_back("ListeZeigen"); }
    void ListeFokussieren() override { aufrufe.push_back("ListeFokussieren"); }
    void AufnahmeknopfFokussieren() override { aufrufe.push_back("AufnahmeknopfFokussieren"); }
    // The text is part of the note, so Aufgerufen must be given "Laufband:" together with the
    // exact text.
    void LaufbandZeigen(const QString& text) override {
        aufrufe.push_back("Laufband:" + text.toStdString());
    }

    // Only an exact match with a noted call counts.
    bool Aufgerufen(const std::string& name) const {
        return std::find(aufrufe.begin(), aufrufe.end(), name) != aufrufe.end();
    }

    std::vector<std::string> aufrufe;
    int bloecke = 0;

  private:
    Sitzung sitzung_;
    QWidget fenster_;
    QStringList eintraege_;
};

} // namespace sonabel
