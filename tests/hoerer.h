#pragma once
// For the editor's sound test and benchmark: a track of quiet noise with loud clicks, and a
// listener on the private sound server's monitor (parec), as close to the speaker as a
// program gets.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sonabel {

inline constexpr int KnackspurRate = 44100;

// Quiet noise that is never silent, with loud clicks of 2 ms at the given times.
inline std::vector<std::int16_t> Knackspur(int frames, const std::vector<int>& knackeMs) {
    std::vector<std::int16_t> s;
    unsigned x = 7;
    for (int i = 0; i < frames * 2; ++i) {
        x = x * 1103515245U + 12345U;
        auto wert = static_cast<std::int16_t>(static_cast<int>((x >> 16) % 4001) - 2000);
        s.push_back(wert == 0 ? std::int16_t{1} : wert);
    }
    for (int ms : knackeMs) {
        const int anfang = ms * KnackspurRate / 1000;
        for (int i = anfang; i < anfang + KnackspurRate / 500; ++i) {
            s[static_cast<std::size_t>(i) * 2] = s[static_cast<std::size_t>(i) * 2 + 1] =
                static_cast<std::int16_t>(i % 2 ? 25000 : -25000);
        }
    }
    return s;
}

// Listens to the sink's monitor with a small buffer, as close to the speaker as a test gets.
class Hoerer {
  public:
    // A small latency hears early but may lose data on a loaded machine; a large one hears
    // every frame.
    explicit Hoerer(int latenzMs) {
        prozess_.start("parec", {"--raw", "--format=s16le", "--rate=44100", "--channels=2",
                                 "--latency-msec=" + QString::number(latenzMs),
                                 "--process-time-msec=1", "-d", "vsink.monitor"});
        prozess_.waitForStarted(5000);
    }
    ~Hoerer() {
        prozess_.kill();
        prozess_.waitForFinished(2000);
    }
    // Reads what arrived; returns the frames read now.
    std::vector<std::int16_t> Lesen() {
        const QByteArray neu = prozess_.readAllStandardOutput();
        rest_ += neu;
        std::vector<std::int16_t> werte(static_cast<std::size_t>(rest_.size() / 4) * 2);
        if (!werte.empty()) {
            std::memcpy(werte.data(), rest_.constData(), werte.size() * 2);
        }
        rest_.remove(0, static_cast<qsizetype>(werte.size() * 2));
        alles.insert(alles.end(), werte.begin(), werte.end());
        return werte;
    }
    // Waits until something arrives (the stream runs).
    bool Bereit() {
        return QTest::qWaitFor(
            [&] {
                prozess_.waitForReadyRead(10);
                return !Lesen().empty();
            },
            5000);
    }
    std::vector<std::int16_t> alles;

  private:
    QProcess prozess_;
    QByteArray rest_;
};

// Lets the track play (the caller has pressed W) and presses `taste` with F1 at the first click
// heard and F5 at the second, the moment the listener hears each one's first loud frame.
// Returns, for each key, how long after the click the key went (ms of the stream the listener
// had read past the click); fewer than two values when the clicks were not heard in 6 s.
template <typename Taste> std::vector<double> MarkenNachGehoer(Hoerer& hoerer, Taste taste) {
    std::vector<double> spaeter;
    bool imKnack = false;
    QElapsedTimer uhr;
    uhr.start();
    while (spaeter.size() < 2 && uhr.elapsed() < 6000) {
        auto neu = hoerer.Lesen();
        long laut = -1;
        for (std::size_t i = 0; i < neu.size(); ++i) {
            if (std::abs(neu[i]) > 15000) {
                laut = static_cast<long>(i / 2);
                break;
            }
        }
        if (laut >= 0 && !imKnack) {
            taste(spaeter.empty() ? Qt::Key_F1 : Qt::Key_F5);
            spaeter.push_back(static_cast<double>(static_cast<long>(neu.size() / 2) - laut) *
                              1000.0 / KnackspurRate);
        }
        if (!neu.empty()) {
            imKnack = laut >= 0;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return spaeter;
}

} // namespace sonabel
