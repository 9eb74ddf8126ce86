#pragma once
// Drives the modal dialogs a widget test opens: each one is noted and answered by the next
// handler in turn. Programs that use it link Qt6::Test.
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace sonabel {

// Shows a window and waits until it is active, so that focus moves and keys reach its controls.
void Zeigen(QWidget& fenster);

class Dialogbediener {
  public:
    using Handler = std::function<void(QWidget*)>;
    explicit Dialogbediener(std::vector<Handler> handler = {});

    // Runs `tun` and answers the dialogs that open meanwhile; afterwards waits until every
    // handler has had its dialog. A dialog no handler is left for is rejected, and so is one
    // still open after the time limit: the test fails instead of hanging.
    void Waehrend(const std::function<void()>& tun);

    // The dialogs seen so far, in order: their title and the text of a message box or the
    // value an input box opened with. Empty for a dialog that did not come.
    int Anzahl() const { return static_cast<int>(gesehen_.size()); }
    QString Titel(int i) const;
    QString Text(int i) const;
    QStringList Texte() const;
    bool ZeitUeberschritten() const { return zeitUeberschritten_; }

    static constexpr int GrenzeMs = 5000;

  private:
    struct Gesehen {
        QString titel;
        QString text;
    };
    void Pruefen(QTimer& grenze);
    void Zeitablauf(QTimer& grenze);

    std::vector<Handler> handler_;
    std::size_t naechster_ = 0;
    std::vector<Gesehen> gesehen_;
    bool zeitUeberschritten_ = false;
};

// Enter on the dialog, as the user confirms it.
void Bestaetigen(QWidget* dialog);
// Clicks a button of a message box.
Dialogbediener::Handler Druecken(QMessageBox::StandardButton knopf);
// Types `antwort` into an input box and confirms it with Enter.
Dialogbediener::Handler Antworten(const QString& antwort);
// Accepts the dialog without a key.
void Annehmen(QWidget* dialog);

} // namespace sonabel
