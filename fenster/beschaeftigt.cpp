#include "fenster/beschaeftigt.h"

#include "fenster/hauptfenster.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace sonabel {

namespace {
int aktive = 0;
} // namespace

// Installed on the window and every control in it. Event filters on objects run after the
// application's, where the screen reader's bridge reads the keys, so the screen reader still
// hears and handles every key; the window never does.
class Beschaeftigt::Tastensperre : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject*, QEvent* ereignis) override {
        switch (ereignis->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
            return true;
        case QEvent::Close:
            ereignis->ignore();
            return true;
        default:
            return false;
        }
    }
};

Beschaeftigt::Beschaeftigt(Hauptfenster& fenster) : fenster_(fenster), anzeige_(fenster) {
    Anfangen();
}

Beschaeftigt::Beschaeftigt(Hauptfenster& fenster, Beschaeftigungsfenster& anzeige)
    : fenster_(fenster), anzeige_(anzeige) {
    Anfangen();
}

void Beschaeftigt::Anfangen() {
    auto* sperre = new Tastensperre;
    sperre_ = sperre;
    for (QWidget* fenster : {anzeige_.Fenster(), fenster_.Fenster()}) {
        if (!fenster) {
            continue;
        }
        std::vector<QObject*> ziele{fenster};
        for (QWidget* kind : fenster->findChildren<QWidget*>()) {
            ziele.push_back(kind);
        }
        for (QObject* ziel : ziele) {
            ziel->installEventFilter(sperre);
            gesperrt_.emplace_back(ziel);
        }
    }
    laeuft_ = true;
    ++aktive;
    anzeige_.BusyanzeigeZeigen();
    fenster_.WartesignalStarten();
}

Fortschritt Beschaeftigt::BlockFortschritt() {
    return [this](std::int64_t, std::int64_t) {
        QCoreApplication::processEvents();
        if (laeuft_) {
            fenster_.WartesignalErneuern();
        }
        return true;
    };
}

void Beschaeftigt::Beenden() {
    if (!laeuft_) {
        return;
    }
    laeuft_ = false;
    --aktive;
    fenster_.WartesignalStoppen();
    for (const auto& ziel : gesperrt_) {
        if (ziel) {
            ziel->removeEventFilter(sperre_);
        }
    }
    gesperrt_.clear();
    delete sperre_;
    sperre_ = nullptr;
}

Beschaeftigt::~Beschaeftigt() {
    Beenden();
    anzeige_.BusyanzeigeVerbergen();
}

bool Beschaeftigt::Aktiv() {
    return aktive > 0;
}

} // namespace sonabel
