/*
 * FalschesHauptfenster stands in for the main window. It owns a Sitzung and a plain QWidget and
 * answers Zustand and Fenster with them. Each call it records is appended to `aufrufe` in call
 * order, so a test can compare the exact sequence the editor produced. Display calls such as the
 * buttons, busy display and ticker do nothing.
 */
#pragma once
// Stand-ins for the editor's tests: a main window that notes what it is asked, and the player
// of the tests that notes every call and reports the position the test sets.
#include "editor/editorsteuerung.h"
#include "fenster/hauptfenster.h"
#include "tests/falscher_spieler.h"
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
        // Joined by plain concatenation, so the folder text must end in a separator for
        // aktuelleDatei to name a file inside the folder.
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
    // Renewals are counted in `bloecke` rather than listed, so the order in `aufrufe` holds only
    // the other calls.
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

} // namespace sonabel
