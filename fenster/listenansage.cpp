#include "fenster/listenansage.h"

#include <QAccessible>
#include <QEvent>
#include <QListWidget>
#include <QMetaObject>
#include <QPointer>

namespace sonabel {

namespace {

// Watches one list for the focus; a child of the list, so it goes with it.
class Auswahlansage : public QObject {
  public:
    explicit Auswahlansage(QListWidget* liste) : QObject(liste), liste_(liste) {
        setObjectName(QStringLiteral("Auswahlansage"));
        liste->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (objekt == liste_ && ereignis->type() == QEvent::FocusIn) {
            // Queued: after Qt's announcement of the list and after the window's own focus
            // handler, which may choose the entry first.
            QPointer<QListWidget> liste = liste_;
            QMetaObject::invokeMethod(
                this,
                [liste] {
                    if (liste) {
                        ListeneintragAnsagen(liste);
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    QListWidget* liste_;
};

} // namespace

void ListeneintragAnsagen(QListWidget* liste) {
    if (liste == nullptr || !liste->hasFocus() || !QAccessible::isActive()) {
        return;
    }
    // In a list where each entry is chosen on its own (Space), the entry the user is on is the
    // current one, chosen or not; in the others, the selected one.
    const auto art = liste->selectionMode();
    const bool einzelnGewaehlt =
        art == QAbstractItemView::MultiSelection || art == QAbstractItemView::ExtendedSelection;
    int zeile = liste->currentRow();
    if (zeile < 0 || (!einzelnGewaehlt && !liste->item(zeile)->isSelected())) {
        const auto auswahl = liste->selectedItems();
        if (auswahl.isEmpty()) {
            return;
        }
        zeile = liste->row(auswahl.first());
    }
    QAccessibleEvent ereignis(liste, QAccessible::Focus);
    ereignis.setChild(zeile);
    QAccessible::updateAccessibility(&ereignis);
}

void ListeSagtAuswahl(QListWidget* liste) {
    if (liste->findChild<QObject*>(QStringLiteral("Auswahlansage"), Qt::FindDirectChildrenOnly)) {
        return;
    }
    new Auswahlansage(liste);
}

} // namespace sonabel
