#pragma once
#include "shell/hauptfenster.h"

#include <QWidget>

namespace sonabel {

// The main window: the hub of the program and the owner of the program-wide state.
class form1 : public QWidget, public Hauptfenster {
    Q_OBJECT
  public:
    explicit form1(QWidget* eltern = nullptr);

    Sitzung& Zustand() override { return sitzung_; }
    QWidget* Fenster() override { return this; }
    void KnoepfeVerbergen() override {}
    void KnoepfeZeigen() override {}
    void BusyanzeigeZeigen() override {}
    void BusyanzeigeVerbergen() override {}
    void WiedergabeStoppen() override {}
    void WartesignalStarten() override {}
    void WartesignalStoppen() override {}
    Fortschritt BlockFortschritt() override { return {}; }
    void ListeAktualisieren() override {}
    void NaechsterTrackname() override {}
    QStringList ListenEintraege() const override { return {}; }
    void ListeFokussieren() override {}
    void AufnahmeknopfFokussieren() override {}
    void LaufbandZeigen(const QString&) override {}

  private:
    Sitzung sitzung_;
};

} // namespace sonabel
