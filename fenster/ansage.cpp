#include "fenster/ansage.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace sonabel {

namespace {

// A notification whose name is the line's text.
class Ansagezugang : public QAccessibleWidget {
  public:
    explicit Ansagezugang(QWidget* zeile) : QAccessibleWidget(zeile, QAccessible::Notification) {}

    QString text(QAccessible::Text art) const override {
        if (art == QAccessible::Name) {
            return static_cast<const QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(art);
    }
};

QAccessibleInterface* AnsageFabrik(const QString& klasse, QObject* objekt) {
    if (klasse == QLatin1String(Ansagezeile::staticMetaObject.className()) &&
        objekt->isWidgetType()) {
        return new Ansagezugang(static_cast<QWidget*>(objekt));
    }
    return nullptr;
}

} // namespace

Ansagezeile::Ansagezeile(QWidget* eltern) : QLabel(eltern) {
    static const bool eingerichtet = [] {
        QAccessible::installFactory(AnsageFabrik);
        return true;
    }();
    (void)eingerichtet;
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void Ansagezeile::Sagen(const QString& text) {
    setText(text);
    // The screen reader speaks a notification when it appears: hide it first, so it appears
    // again for every text.
    hide();
    show();
}

} // namespace sonabel
