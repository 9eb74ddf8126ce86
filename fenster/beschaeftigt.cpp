#include "fenster/beschaeftigt.h"

#include "fenster/hauptfenster.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <thread>

namespace sonabel {

namespace {
int aktive = 0;
// How often the wait sound is looked at while a worker runs (it restarts after 20 seconds).
constexpr std::chrono::milliseconds Erneuerungstakt{250};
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

void Beschaeftigt::AufArbeiter(const std::function<void(const Fortschritt&)>& arbeit) {
    QEventLoop warten;
    QTimer erneuern;
    erneuern.setInterval(Erneuerungstakt);
    QObject::connect(&erneuern, &QTimer::timeout, &warten, [this] { WartesignalPruefen(); });
    erneuern.start();
    std::exception_ptr fehler;
    // The worker ends the wait by a posted event, so whatever it posted before (ImFenster)
    // has run on the window's thread when the wait returns.
    std::thread arbeiter([&arbeit, &fehler, &warten] {
        try {
            arbeit([](std::int64_t, std::int64_t) { return true; });
        } catch (...) {
            fehler = std::current_exception();
        }
        QMetaObject::invokeMethod(&warten, &QEventLoop::quit, Qt::QueuedConnection);
    });
    warten.exec();
    arbeiter.join();
    WartesignalPruefen();
    if (fehler) {
        std::rethrow_exception(fehler);
    }
}

void Beschaeftigt::WartesignalPruefen() {
    if (laeuft_) {
        fenster_.WartesignalErneuern();
    }
}

void Beschaeftigt::ImFenster(std::function<void()> was) {
    auto* anwendung = QCoreApplication::instance();
    if (!anwendung || QThread::currentThread() == anwendung->thread()) {
        was();
        return;
    }
    QMetaObject::invokeMethod(anwendung, std::move(was), Qt::QueuedConnection);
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
