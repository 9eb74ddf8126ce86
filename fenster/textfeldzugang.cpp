#include "fenster/textfeldzugang.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QStyle>

#include <algorithm>

namespace sonabel {

namespace {

class Zeilenfeld : public QAccessibleWidget,
                   public QAccessibleTextInterface,
                   public QAccessibleEditableTextInterface {
  public:
    explicit Zeilenfeld(QLineEdit* feld) : QAccessibleWidget(feld, QAccessible::EditableText) {}

    QString text(QAccessible::Text art) const override {
        if (art == QAccessible::Value) {
            return Angezeigt(0, characterCount());
        }
        QString text = QAccessibleWidget::text(art);
        if (text.isEmpty() && art == QAccessible::Description) {
            text = Feld()->placeholderText();
        }
        return text;
    }

    void setText(QAccessible::Text art, const QString& text) override {
        if (art == QAccessible::Value && !Feld()->isReadOnly()) {
            Feld()->setText(text);
            return;
        }
        QAccessibleWidget::setText(art, text);
    }

    QAccessible::State state() const override {
        QAccessible::State zustand = QAccessibleWidget::state();
        zustand.editable = !Feld()->isReadOnly();
        zustand.readOnly = Feld()->isReadOnly();
        zustand.passwordEdit = Feld()->echoMode() != QLineEdit::Normal;
        zustand.selectableText = true;
        return zustand;
    }

    void* interface_cast(QAccessible::InterfaceType art) override {
        if (art == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (art == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(art);
    }

    // A line edit has no formatting: one run of no attributes over the whole text.
    QString attributes(int, int* anfang, int* ende) const override {
        *anfang = 0;
        *ende = characterCount();
        return {};
    }

    int characterCount() const override { return static_cast<int>(Feld()->text().size()); }

    QString text(int anfang, int ende) const override {
        const int laenge = characterCount();
        if (ende < 0 || ende > laenge) {
            ende = laenge;
        }
        anfang = std::clamp(anfang, 0, ende);
        return Angezeigt(anfang, ende);
    }

    int cursorPosition() const override { return Feld()->cursorPosition(); }
    void setCursorPosition(int stelle) override { Feld()->setCursorPosition(stelle); }

    int selectionCount() const override { return Feld()->hasSelectedText() ? 1 : 0; }

    void selection(int nummer, int* anfang, int* ende) const override {
        *anfang = *ende = 0;
        if (nummer == 0 && Feld()->hasSelectedText()) {
            *anfang = Feld()->selectionStart();
            *ende = *anfang + static_cast<int>(Feld()->selectedText().size());
        }
    }

    void addSelection(int anfang, int ende) override { setSelection(0, anfang, ende); }
    void removeSelection(int nummer) override {
        if (nummer == 0) {
            Feld()->deselect();
        }
    }
    void setSelection(int nummer, int anfang, int ende) override {
        if (nummer != 0) {
            return;
        }
        if (ende < 0) {
            ende = characterCount();
        }
        Feld()->setSelection(anfang, ende - anfang);
    }

    QRect characterRect(int stelle) const override {
        const QLineEdit* feld = Feld();
        const QFontMetrics masse(feld->font());
        const QString sichtbar = Angezeigt(0, characterCount());
        stelle = std::clamp(stelle, 0, static_cast<int>(sichtbar.size()));
        const QRect inhalt = feld->contentsRect().marginsRemoved(feld->textMargins());
        const int links = masse.horizontalAdvance(sichtbar.left(stelle));
        const int breite = stelle < sichtbar.size() ? masse.horizontalAdvance(sichtbar.at(stelle))
                                                    : masse.averageCharWidth();
        const QRect ort(inhalt.left() + links, inhalt.top(), breite, inhalt.height());
        return QRect(feld->mapToGlobal(ort.topLeft()), ort.size());
    }

    int offsetAtPoint(const QPoint& punkt) const override {
        return Feld()->cursorPositionAt(Feld()->mapFromGlobal(punkt));
    }

    void scrollToSubstring(int, int ende) override { Feld()->setCursorPosition(ende); }

    void deleteText(int anfang, int ende) override { replaceText(anfang, ende, {}); }
    void insertText(int stelle, const QString& text) override { replaceText(stelle, stelle, text); }
    void replaceText(int anfang, int ende, const QString& text) override {
        if (Feld()->isReadOnly()) {
            return;
        }
        QString neu = Feld()->text();
        neu.replace(anfang, ende - anfang, text);
        Feld()->setText(neu);
    }

  private:
    QLineEdit* Feld() const { return static_cast<QLineEdit*>(widget()); }

    // What the screen reader may have: the text, or for a password field its masks.
    QString Angezeigt(int anfang, int ende) const {
        const QLineEdit* feld = Feld();
        switch (feld->echoMode()) {
        case QLineEdit::Normal:
            return feld->text().mid(anfang, ende - anfang);
        case QLineEdit::NoEcho:
            return {};
        default:
            return QString(ende - anfang,
                           QChar(feld->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                          nullptr, feld)));
        }
    }
};

QAccessibleInterface* ZeilenfeldFabrik(const QString& klasse, QObject* objekt) {
    if (klasse == QLatin1String("QLineEdit") && objekt != nullptr && objekt->isWidgetType()) {
        return new Zeilenfeld(static_cast<QLineEdit*>(objekt));
    }
    return nullptr;
}

// A line edit reached by Tab or an access key selects its text before Qt announces the focus.
// The screen reader reads the new selection at once (the field is focused already) and then
// the field with its selection: the user hears the value twice. Between a field's focus-in and
// the announcement of that focus, a short-lived update handler leaves out the field's selection
// and caret news; the announcement says the selection. Every other event is passed on as it
// came, and the handler is gone with the announcement.
QPointer<QLineEdit> ankommendesFeld;

void FensterSchliessen() {
    ankommendesFeld = nullptr;
    QAccessible::installUpdateHandler(nullptr);
}

void Weitergeben(QAccessibleEvent* ereignis) {
    const bool feld = ankommendesFeld != nullptr && ereignis->object() == ankommendesFeld;
    if (feld && (ereignis->type() == QAccessible::TextSelectionChanged ||
                 ereignis->type() == QAccessible::TextCaretMoved)) {
        return;
    }
    // Anything else ends the window and reaches the screen reader as usual. A model change of a
    // table is the exception: Qt has applied it to the table's interface before this handler,
    // and sending it again would apply it twice.
    FensterSchliessen();
    if (ereignis->type() != QAccessible::TableModelChanged) {
        QAccessible::updateAccessibility(ereignis);
    }
}

class Fokusbeobachter : public QObject {
  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() != QEvent::FocusIn || !QAccessible::isActive()) {
            return false;
        }
        auto* feld = qobject_cast<QLineEdit*>(objekt);
        if (feld == nullptr || ankommendesFeld != nullptr) {
            return false;
        }
        ankommendesFeld = feld;
        QAccessible::installUpdateHandler(Weitergeben);
        // Should the announcement not come, the window ends with this round of the event loop.
        QMetaObject::invokeMethod(feld, &FensterSchliessen, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void TextfelderGanzLesbar() {
    static bool eingerichtet = false;
    if (!eingerichtet) {
        QAccessible::installFactory(ZeilenfeldFabrik);
        // A child of the application: it goes with it.
        auto* beobachter = new Fokusbeobachter;
        beobachter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(beobachter);
        eingerichtet = true;
    }
}

} // namespace sonabel
