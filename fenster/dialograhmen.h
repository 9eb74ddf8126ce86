#pragma once
// What the modal windows share: the help topic of the control that got the focus (from the
// window's topic table or set one by one), the help button that opens help on the control the
// user was on, and a busy button for the busy guard.
#include "fenster/beschaeftigt.h"
#include "fenster/hilfetext.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QPushButton;

namespace sonabel {

class Hauptfenster;

class Dialograhmen : public QDialog, public Beschaeftigungsfenster {
    Q_OBJECT
  public:
    explicit Dialograhmen(Hauptfenster& fenster);

    QWidget* Fenster() override { return this; }
    void BusyanzeigeZeigen() override;
    void BusyanzeigeVerbergen() override;

  protected:
    // Every control of the window's topic table, found by its object name, sets its topic
    // whenever it gets the focus.
    void ThemenSetzen(Hilfefenster tabelle);
    // The control sets `thema` as the help topic whenever it gets the focus.
    void ThemaSetzen(QWidget* steuerelement, const char* thema);
    // Called when a watched control gets the focus (after its topic was set).
    virtual void FokusErhalten(QWidget*) {}
    // Gives the focus back to the control that had it last.
    void LetztesSteuerelementFokussieren();
    // The help button's Click: the focus goes back to the control the user was on, and the
    // help window shows that control's topic.
    void HilfeZeigen();
    // The button "Moment bitte..." of this window; hidden until a busy guard shows it. When it
    // is hidden with the focus, the focus goes back to the control the user was on.
    void BusyknopfSetzen(QPushButton* knopf);
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    // Every list of the window says its selected entry when it gets the focus.
    void showEvent(QShowEvent* ereignis) override;

    Hauptfenster& fenster_;

  private:
    QHash<QWidget*, QString> themen_;
    QPointer<QWidget> letztes_;
    QPushButton* busyknopf_ = nullptr;
};

} // namespace sonabel
