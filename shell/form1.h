#pragma once
#include "fenster/hauptfenster.h"
#include "media/wartesignal.h"
#include "media/wiedergabemodell.h"
#include "recording/aufnahmemodell.h"
#include "shell/start.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace sonabel {

// The main window: the hub of the program and the owner of the program-wide state.
class form1 : public QWidget, public Hauptfenster, private Wiedergabehaken, private Aufnahmehaken {
    Q_OBJECT
  public:
    explicit form1(QWidget* eltern = nullptr);
    ~form1() override;

    // Start-up: messages, start info, track list. False when the program must end.
    bool Starten(const Startvorgaben& vorgaben);

    Sitzung& Zustand() override { return sitzung_; }
    QWidget* Fenster() override { return this; }
    void KnoepfeVerbergen() override;
    void KnoepfeZeigen() override;
    void BusyanzeigeZeigen() override;
    void BusyanzeigeVerbergen() override;
    void WiedergabeStoppen() override;
    void WartesignalStarten() override;
    void WartesignalStoppen() override;
    void WartesignalErneuern() override;
    void ListeAktualisieren() override;
    void NaechsterTrackname() override;
    QStringList ListenEintraege() const override;
    void ListeFokussieren() override;
    void ListeneintragWaehlen(const std::string& dateiname) override;
    void AufnahmeknopfFokussieren() override;
    void LaufbandZeigen(const QString& text) override;
    void ListeVerbergen() override;
    void ListeZeigen() override;

    // Playing: nothing started yet, playing, paused; and the play a delete asks to skip (the
    // next Click of CmdWiedergabe only clears it).
    const Wiedergabemodell& Wiedergabe() const { return *wiedergabe_; }
    // TabIndex of the control that had the focus last (the help button's topic comes from it).
    int Fokusindex() const { return fokusindex_; }
    // Every player command the window sends ("open <path>", "play <ms>", "pause", "resume",
    // "stop"), for whoever wants to follow it.
    std::function<void(const std::string&)> medienProtokoll;

    // The 25 buttons of KnoepfeVerbergen, in its order.
    QPushButton* CmdRec;
    QPushButton* CmdBalance;
    QPushButton* CmdBearbeiten;
    QPushButton* CmdKopfdaten;
    QPushButton* CmdLoeschen; // object name "CmdLöschen", as in the help topics
    QPushButton* CmdUmbenennen;
    QPushButton* CmdOptionen;
    QPushButton* CmdHilfe;
    QPushButton* CmdVolumen;
    QPushButton* CmdWeicherStart;
    QPushButton* CmdWeichesEnde;
    QPushButton* CmdNiveau;
    QPushButton* CmdLautheit;
    QPushButton* CmdAngleichen;
    QPushButton* CmdTrackOpti;
    QPushButton* CmdZusammenfassen;
    QPushButton* CmdPSchnitt;
    QPushButton* CmdKlang;
    QPushButton* CmdMP3;
    QPushButton* CmdNachMp3;
    QPushButton* CmdKanalTausch;
    QPushButton* CmdWiedergabe;
    QPushButton* CmdCopy;
    QPushButton* CmdMixer;
    QPushButton* CmdLstSprung;
    QPushButton* CmdTimer;
    QPushButton* CmdEnde;
    // Recording and busy buttons, hidden at start.
    QPushButton* CmdPause;
    QPushButton* CmdFortsetzen;
    QPushButton* CmdRecstop;
    QPushButton* CmdMoment;
    QListWidget* LstDateien;
    QLabel* Label1;       // totals line and recording clock
    QLabel* LblDateiname; // name of the next recording
    QLabel* LblPeek;      // input level while recording
    QLabel* LblLaufband;  // track being processed by a batch
    // Recording, its clock and level display, the silence take and the timed recording.
    Aufnahmemodell& Aufnahme() { return *aufnahme_; }

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void closeEvent(QCloseEvent* ereignis) override;

  private:
    void KnoepfeAnlegen();
    QPushButton* Knopf(const char* name, const char* beschriftung);
    // Connects a button's Click; a Click that changes files is one step of the folder's history.
    void KnopfVerbinden(QPushButton* knopf, std::function<void()> klick);
    void KnopfVerbinden(QPushButton* knopf, void (form1::*klick)());
    void TabfolgeSetzen();

    void TasteLosgelassen(int taste, int maske);
    // Ctrl+Z and Ctrl+Y: undoes the last step of the track folder, or redoes it.
    void VerlaufSchritt(bool rueckgaengig);
    void FokusErhalten(QWidget* widget, Qt::FocusReason grund);
    void FokusindexMerken(QWidget* widget);
    int TabIndex(const QWidget* widget) const;
    QWidget* ControlMitTabIndex(int index) const;
    void ListeneintragAnsagen();
    void RuhefokusSetzen();

    void CmdWiedergabeClick();
    void Umschalten();
    void Springen(std::int32_t millisekunden);
    void CmdCopyClick();
    void CmdUmbenennenClick();
    void CmdLoeschenClick();
    void CmdLstSprungClick();
    void CmdHilfeClick();
    void CmdEndeClick();
    void CmdRecClick();
    void CmdRecstopClick();
    void CmdPauseClick();
    void CmdFortsetzenClick();
    void CmdTimerClick();
    void KopfListeZeigen();
    void LstDateienClick();
    void LstDateienGotFocus();
    void AuswahlPruefen();
    void EintragWaehlen(int index);
    void KommandozeileBehandeln();
    void Protokoll(const std::string& befehl);

    Sitzung sitzung_;
    Wartesignal wartesignal_;
    void Spielerbefehl(const std::string& befehl) override { Protokoll(befehl); }
    Wiedergabemodell* wiedergabe_;
    int fokusindex_ = 0;
    bool hilfeUeberZugriffstaste_ = false;
    bool ersterFokus_ = true;
    bool listeWirdGebaut_ = false;
    QList<QPushButton*> knoepfe25_;
    // Keys whose press this window saw: a release without one belongs to a key that acted in
    // a dialog (Enter that closed a message box) and must not act here again.
    QSet<int> gedrueckt_;
    // What the recording shows, in this window.
    void AufnahmeVorbereiten() override;
    void ZustandGeaendert(Aufnahmezustand zustand) override;
    void AufnahmeBeendet(const std::string& pfad) override;
    void PegelGeaendert(const std::string& text) override;
    void UhrGeaendert(const std::string& uhr, const std::string& gesamt) override;
    void Melden(const std::string& text, const std::string& titel) override;
    Aufnahmemodell* aufnahme_;
};

} // namespace sonabel
