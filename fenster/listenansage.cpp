#include "fenster/listenansage.h"

#include <QAccessible>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

namespace sonabel {

void EintragAnsagen(QListWidget* liste) {
    // Qt announces only the list when the focus comes to it; the entry follows, as the list
    // itself announces it when the current entry moves.
    QTimer::singleShot(0, liste, [liste = QPointer<QListWidget>(liste)] {
        if (!liste || !liste->hasFocus() || !QAccessible::isActive() || liste->currentRow() < 0) {
            return;
        }
        QAccessibleEvent ereignis(liste.data(), QAccessible::Focus);
        ereignis.setChild(liste->currentRow());
        QAccessible::updateAccessibility(&ereignis);
    });
}

} // namespace sonabel
