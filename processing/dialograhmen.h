#pragma once
// What the modal windows of the track operations share: the help topic of the control that got
// the focus, the control to return to for help, and a busy phase in which the window cannot be
// closed (the busy button holds the focus while a track is rewritten).
#include <QDialog>
#include <QHash>
#include <QPointer>

namespace sonabel {

class Hauptfenster;

class Dialograhmen : public QDialog {
    Q_OBJECT
  public:
    explicit Dialograhmen(Hauptfenster& fenster);
    bool Beschaeftigt() const { return beschaeftigt_; }

  protected:
    // The control sets `thema` as the help topic whenever it gets the focus.
    void ThemaSetzen(QWidget* steuerelement, const char* thema);
    // Called when a watched control gets the focus (after its topic was set).
    virtual void FokusErhalten(QWidget*) {}
    // Gives the focus back to the control that had it last.
    void LetztesSteuerelementFokussieren();
    void BeschaeftigtSetzen(bool beschaeftigt) { beschaeftigt_ = beschaeftigt; }
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void closeEvent(QCloseEvent* ereignis) override;

    Hauptfenster& fenster_;

  private:
    QHash<QWidget*, QString> themen_;
    QPointer<QWidget> letztes_;
    bool beschaeftigt_ = false;
};

} // namespace sonabel
