#pragma once
// What a window tells the screen reader, heard in the test's own process: while an object of
// this class lives, Qt's accessibility is on (offscreen it is off) and every accessibility
// event is noted with its type, the object and the child it names.
#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <vector>

namespace sonabel {

class Zugangsereignisse {
  public:
    struct Ereignis {
        QAccessible::Event typ;
        QObject* objekt;
        int kind;
    };

    Zugangsereignisse() {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        Liste().clear();
        alterHandler_ = QAccessible::installUpdateHandler(&Merken);
    }
    ~Zugangsereignisse() {
        QAccessible::installUpdateHandler(alterHandler_);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        Liste().clear();
    }
    Zugangsereignisse(const Zugangsereignisse&) = delete;
    Zugangsereignisse& operator=(const Zugangsereignisse&) = delete;

    static std::vector<Ereignis>& Liste() {
        static std::vector<Ereignis> liste;
        return liste;
    }
    void Vergessen() { Liste().clear(); }
    // Whether an event of `typ` named `kind` of `objekt` came since the last Vergessen().
    bool Gemeldet(QAccessible::Event typ, QObject* objekt, int kind) const {
        for (const auto& e : Liste()) {
            if (e.typ == typ && e.objekt == objekt && e.kind == kind) {
                return true;
            }
        }
        return false;
    }

    // Whether the last focus event names child `kind` of `objekt`: what the screen reader says
    // last. Qt announces a list itself after its current entry, so an entry said before the list
    // is not heard.
    bool ZuletztFokussiert(QObject* objekt, int kind) const {
        for (auto e = Liste().rbegin(); e != Liste().rend(); ++e) {
            if (e->typ == QAccessible::Focus) {
                return e->objekt == objekt && e->kind == kind;
            }
        }
        return false;
    }

  private:
    static void Merken(QAccessibleEvent* ereignis) {
        Liste().push_back({ereignis->type(), ereignis->object(), ereignis->child()});
    }

    QAccessible::UpdateHandler alterHandler_ = nullptr;
};

} // namespace sonabel
