#pragma once
// The editor window "Bearbeitung": one track, heard through the player, a block marked by ear
// with F1 and F5 and edited with single keys. Thin: every key runs a function of the
// Editorsteuerung and shows what it reports.
#include "editor/editorsteuerung.h"
#include "editor/oeffnen.h"
#include "fenster/beschaeftigt.h"
#include "fenster/dialograhmen.h"

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace sonabel {

class Form2 : public Dialograhmen, private Editoransicht {
    Q_OBJECT
  public:
    // Opens the session's current file, played through `spieler`.
    Form2(Hauptfenster& fenster, Spieler& spieler);
    ~Form2() override;

    Editorsteuerung& Steuerung() { return steuerung_; }
    void reject() override;

    QLabel* LblDateiname;
    QLabel* LblStatus;
    QLineEdit* TxtStatus;
    QPushButton* CmdBlockAnfang;
    QPushButton* CmdBlockEnde;
    QPushButton* CmdBlockLoeschen;
    QPushButton* CmdStilleRein;
    QPushButton* CmdBlockAnfangRueck;
    QPushButton* CmdBlockAnfangVor;
    QPushButton* CmdBlockEndeRueck;
    QPushButton* CmdBlockEndeVor;
    QPushButton* CmdSchnellReview;
    QPushButton* CmdlangsamReview;
    QPushButton* CmdLangsamCue;
    QPushButton* CmdSchnellCue;
    QPushButton* CmdBlockAnhoeren;
    QPushButton* CmdDateiAnfang;
    QPushButton* CmdDateiEnde;
    QPushButton* CmdAbbruch;
    QPushButton* CmdWiedergabe;
    QPushButton* CmdPause;
    QPushButton* CmdResume;
    QPushButton* CmdOhneBlockvorhoeren;
    QPushButton* CmdBlockSpeichern;
    QPushButton* CmdBlockEinfuegen;
    QPushButton* CmdBlockNiveau;
    QPushButton* CmdBlockaustauschen;
    QPushButton* CmdKnack;
    QPushButton* CmdHilfe;
    QPushButton* CmdZeitsprung;
    QPushButton* CmdMarkeSetzen;
    QPushButton* CmdZerlegen;
    QPushButton* CmdGehzuMarke;
    QPushButton* CmdBlockLautheit;
    QPushButton* CmdMoment;
    QTimer* TimerStatus; // 500 ms: the position in the status line
    QTimer* TimerVh;     // 900 ms, one shot: ends a short preview
    QTimer* Timer1;      // 100 ms at opening, then 15000 ms: keeps the wait sound going

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void closeEvent(QCloseEvent* ereignis) override;

  private:
    // Editoransicht
    void Melden(const std::string& text) override;
    void PausiertZeigen(bool pausiert) override;
    void StatusuhrSchalten(bool an) override;
    void KurzvorschauStarten() override;
    void StatuszeileAendern() override;
    Ergebnis Arbeiten(const std::function<Ergebnis()>& arbeit) override;

    QPushButton* Knopf(const char* name, const char* beschriftung, void (Form2::*klick)());
    bool TasteGedrueckt(int taste);
    // Runs a byte operation under the busy guard (its button "Moment bitte." holds the focus,
    // the wait sound plays, other keys are refused), then reports and moves the focus on. The
    // files it changes are one step of the history, named by `was`; none for what only reads
    // or walks the history.
    void Bearbeiten(std::optional<Editorschritt> was,
                    const std::function<Ergebnis(const Fortschritt&)>& operation,
                    QWidget* fokusDanach = nullptr);

    void CmdBlockLoeschenClick();
    void CmdStilleReinClick();
    void CmdBlockSpeichernClick();
    void CmdBlockEinfuegenClick();
    void CmdBlockNiveauClick();
    void CmdBlockaustauschenClick();
    void CmdKnackClick();
    void CmdHilfeClick();
    void CmdZeitsprungClick();
    void CmdMarkeSetzenClick();
    void CmdZerlegenClick();
    void CmdGehzuMarkeClick();
    void CmdBlockLautheitClick();
    void CmdAbbruchClick();
    void CmdBlockEndeClick();
    void Timer1Tick();

    Wiedergabemodell wiedergabe_;
    Editorsteuerung steuerung_;
    std::map<int, QPushButton*> tasten_;
    bool geschlossen_ = false;
    // The guard of the byte operation running now, if any.
    Beschaeftigt* beschaeftigt_ = nullptr;
};

} // namespace sonabel
