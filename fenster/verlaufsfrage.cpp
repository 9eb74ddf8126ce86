/*
 * Decides before a file change whether it may go on without a way back: an empty folder or a
 * history that can keep the old state passes without a question, otherwise a question decides.
 * Only a Yes fills `ohneVerlauf` for the folder.
 */
#include "fenster/verlaufsfrage.h"

#include "fenster/meldungen.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace sonabel {

bool VerlaufFragen(QWidget* eltern, const std::filesystem::path& ordner, std::uintmax_t groesse,
                   std::optional<OhneVerlauf>& ohneVerlauf) {
    if (ordner.empty()) {
        return true;
    }
    const Verlaufsbereitschaft bereitschaft = VerlaufBereit(ordner, groesse);
    if (bereitschaft.bereit) {
        return true;
    }
    // Saved before the question opens so that a No can hand the focus back. QPointer turns null if
    // that control is deleted meanwhile.
    QPointer<QWidget> fokus = QApplication::focusWidget();
    QString text = QString::fromUtf8(OhneRueckgaengigFrage);
    if (!bereitschaft.grund.empty()) {
        text += "\n" + Q(bereitschaft.grund);
    }
    // No is the answer Enter gives: a change without a way back is never made by accident.
    if (!Frage(eltern, text, QStringLiteral("Sicherheitsabfrage"), Standardknopf::Nein)) {
        if (fokus) {
            fokus->setFocus();
        }
        return false;
    }
    ohneVerlauf.emplace(ordner);
    return true;
}

std::uintmax_t Dateigroesse(const std::filesystem::path& datei) {
    std::error_code fehler;
    const auto groesse = std::filesystem::file_size(datei, fehler);
    // Any error, such as a missing file, gives 0 instead of throwing.
    return fehler ? 0 : groesse;
}

} // namespace sonabel
