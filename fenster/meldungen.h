#pragma once
// Message boxes and input boxes in the program's style: German buttons, the program title
// where none is named.
#include <QMessageBox>
#include <QString>

#include <string>

namespace sonabel {

// The core speaks UTF-8 std::string, the widgets QString.
inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A message with an OK button. An empty title shows the program title.
void Meldung(QWidget* eltern, const QString& text, const QString& titel = {});
// A question with Yes and No; true for Yes.
enum class Standardknopf { Ja, Nein };
bool Frage(QWidget* eltern, const QString& text, const QString& titel,
           Standardknopf standard = Standardknopf::Ja);
// An input box; false when cancelled, else the typed text in `antwort`.
bool Eingabe(QWidget* eltern, const QString& titel, const QString& frage, const QString& vorgabe,
             QString& antwort);

} // namespace sonabel
