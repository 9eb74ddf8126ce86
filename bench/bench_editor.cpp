// The editor, by hand:
//   build/bench_editor [MB] [RUNS]
// 1. Each byte operation on a track of MB megabytes (default 1024) against a durable copy of
//    the same track (read, write, fsync) measured in the same run, as a ratio.
// 2. The small edits written in place (declick, exchange of a 1 s block, the header), each paired
//    with a durable replacement of the track (copy, fsync, rename, folder fsync) in the same run:
//    medians of 5 runs in ms, and the ratio.
// 2. With the private sound server up (scripts/klangserver.sh start build/klangserver;
//    . build/klangserver/umgebung): RUNS times (default 10) the editor plays a track with two
//    clicks and a listener on the monitor presses F1 and F5 when it hears them; the error is
//    the mark against the position heard at the key press, in ms (median and largest).
#include "bench/messhilfen.h"
#include "core/dateien.h"
#include "core/verlauf.h"
#include "editor/bearbeitung.h"
#include "editor/form2.h"
#include "kopf/kopfeditor.h"
#include "media/medien.h"
#include "media/medienschicht.h"
#include "tests/editor_testhilfen.h"
#include "tests/fixtures.h"
#include "tests/hoerer.h"
#include "wav/wav.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sonabel;
namespace fs = std::filesystem;

namespace {

using Uhr = std::chrono::steady_clock;

double Sekunden(const std::function<void()>& tun) {
    const auto anfang = Uhr::now();
    tun();
    return std::chrono::duration<double>(Uhr::now() - anfang).count();
}

// A track of `bytes` data bytes, 16-bit stereo, written in large pieces.
void GrosseSpurSchreiben(const fs::path& pfad, std::int64_t bytes) {
    std::string kopf = WavKopfBytes({16, 44100, 2}, static_cast<std::uint32_t>(bytes));
    BinaerDatei datei(pfad, BinaerDatei::Modus::Neu);
    datei.Schreiben(1, kopf.data(), 44);
    std::vector<std::int16_t> stueck(1 << 20);
    for (std::size_t i = 0; i < stueck.size(); ++i) {
        stueck[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    }
    const auto stueckBytes = static_cast<std::int64_t>(stueck.size() * 2);
    for (std::int64_t p = 0; p < bytes; p += stueckBytes) {
        datei.Schreiben(45 + p, stueck.data(), std::min(stueckBytes, bytes - p));
    }
}

// The reference: the track copied in pieces of 1 MiB and flushed to disk.
void KopierenMitFsync(const fs::path& quelle, const fs::path& ziel) {
    BinaerDatei ein(quelle, BinaerDatei::Modus::Lesen);
    BinaerDatei aus(ziel, BinaerDatei::Modus::Neu);
    std::vector<char> puffer(1 << 20);
    const std::int64_t laenge = ein.Laenge();
    for (std::int64_t p = 1; p <= laenge; p += static_cast<std::int64_t>(puffer.size())) {
        const auto n = ein.Lesen(p, puffer.data(), static_cast<std::int64_t>(puffer.size()));
        aus.Schreiben(p, puffer.data(), n);
    }
    aus.Schliessen();
    int fd = ::open(ziel.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
}

void Operationen(std::int64_t megabytes) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    const std::int64_t bytes = megabytes * 1000 * 1000 / 4 * 4;
    GrosseSpurSchreiben(spur, bytes);
    Spurformat format{16, 44100, 2, bytes};
    const std::int64_t mitte = format.LaengeMs() / 2;
    std::printf("Spur: %lld MB (%lld s 16 Bit 44,1 kHz Stereo)\n",
                static_cast<long long>(megabytes), static_cast<long long>(mitte / 500));
    {
        // The generated track on disk first, so that no copy pays for its writing.
        int fd = ::open(spur.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
    // The reference: a durable copy of the track as it is, right before each operation, since
    // the disk of a shared machine is not equally fast all the time.
    auto referenz = [&] {
        const double zeit = Sekunden([&] { KopierenMitFsync(spur, ordner.Pfad("kopie.wav")); });
        fs::remove(ordner.Pfad("kopie.wav"));
        return zeit;
    };
    std::printf("%-26s %9s %9s %7s\n", "Operation", "Zeit", "Kopie", "Anteil");
    const auto block = ordner.Pfad("block.wav");
    WavSchreiben(ordner.Pfad("quelle.wav"), Sinus(44100 * 10, 2, 440, 8000));
    struct Schritt {
        const char* name;
        std::function<Ergebnis()> tun;
    };
    const Schritt schritte[] = {
        {"Block speichern (60 s)",
         [&] { return BlockSpeichern(spur, block, mitte, mitte + 60000); }},
        {"Block tauschen (60 s)", [&] { return BlockTauschen(spur, block, mitte); }},
        {"Block löschen (60 s)", [&] { return BlockLoeschen(spur, mitte, mitte + 60000); }},
        {"Datei einfügen (10 s)",
         [&] { return DateiEinfuegen(spur, mitte, ordner.Pfad("quelle.wav")); }},
        {"Stille einfügen (10 s)", [&] { return StilleEinfuegen(spur, mitte, 10); }},
        {"Entknacken", [&] { return Entknacken(spur, mitte); }},
        {"Zerlegen an 3 Marken",
         [&] {
             return AnMarkenZerlegen(spur, ordner.Wurzel(), {mitte / 2, mitte, mitte * 3 / 2});
         }},
    };
    std::vector<double> anteile;
    for (const auto& schritt : schritte) {
        const double kopie = referenz();
        Ergebnis ergebnis;
        const double zeit = Sekunden([&] { ergebnis = schritt.tun(); });
        anteile.push_back(zeit / kopie);
        std::printf("%-26s %7.2f s %7.2f s %6.2f x%s\n", schritt.name, zeit, kopie, zeit / kopie,
                    Erfolgreich(ergebnis) ? "" : ("  FEHLER: " + ergebnis.meldung).c_str());
    }
    std::printf("Median: %.2f x der Kopie mit fsync (Ziel: höchstens 1,2)\n", Median(anteile));
}

void AenderungenAmOrt(std::int64_t megabytes) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    const std::int64_t bytes = megabytes * 1000 * 1000 / 4 * 4;
    GrosseSpurSchreiben(spur, bytes);
    WavSchreiben(ordner.Pfad("block.wav"), Sinus(44100, 2, 440, 8000));
    {
        int fd = ::open(spur.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
    const std::int64_t mitte = Spurformat{16, 44100, 2, bytes}.LaengeMs() / 2;
    constexpr int Laeufe = 5;
    std::printf("\nÄnderungen am Ort, %lld MB, Median aus %d Läufen\n",
                static_cast<long long>(megabytes), Laeufe);
    std::printf("%-26s %9s %12s %9s\n", "Operation", "Zeit", "Ersetzung", "Anteil");
    int lauf = 0;
    struct Aenderung {
        const char* name;
        std::function<bool()> tun;
    };
    const Aenderung aenderungen[] = {
        {"Entknacken", [&] { return Erfolgreich(Entknacken(spur, mitte + lauf * 1000)); }},
        {"Block tauschen (1 s)",
         [&] { return Erfolgreich(BlockTauschen(spur, ordner.Pfad("block.wav"), mitte)); }},
        {"Kopf",
         [&] {
             return NeuenKopfSchreiben(spur, {lauf % 2 ? 44100 : 22050, 16, 2}).status ==
                    Kopfstatus::Fertig;
         }},
    };
    for (const auto& aenderung : aenderungen) {
        std::vector<double> zeiten, ersetzungen;
        bool gut = true, amOrt = true;
        for (lauf = 0; lauf < Laeufe; ++lauf) {
            ersetzungen.push_back(DauerhaftKopieren({spur}, ordner.Pfad("ersatz.wav")));
            fs::remove(ordner.Pfad("ersatz.wav"));
            HintergrundSchliessenAbwarten();
            struct stat vorher {
            }, nachher{};
            ::stat(spur.c_str(), &vorher);
            zeiten.push_back(Sekunden([&] { gut = aenderung.tun() && gut; }));
            ::stat(spur.c_str(), &nachher);
            amOrt = amOrt && vorher.st_ino == nachher.st_ino;
        }
        const double zeit = Median(zeiten), ersetzung = Median(ersetzungen);
        std::printf("%-26s %6.1f ms %9.1f ms %8.4f x%s%s\n", aenderung.name, zeit * 1000,
                    ersetzung * 1000, zeit / ersetzung, amOrt ? "" : "  (kopiert)",
                    gut ? "" : "  FEHLER");
    }
    VerlaufAbwarten();
}

void MarkenNachGehoerMessen(int laeufe) {
    if (!KlangserverLaeuft()) {
        std::printf("\nKein Klangserver (SONABEL_KLANGSERVER fehlt): Marken nach Gehör nicht "
                    "gemessen.\n");
        return;
    }
    EchtenKlangEinsetzen();
    if (auto hinweis = MedienHinweis()) {
        std::printf("%s\n", hinweis->c_str());
        return;
    }
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("Track001.wav"), Knackspur(KnackspurRate * 4, {1000, 2600}));
    std::vector<double> fehler;
    Hoerer hoerer(2);
    if (!hoerer.Bereit()) {
        std::printf("Der Hörer (parec) liefert nichts.\n");
        return;
    }
    for (int lauf = 0; lauf < laeufe; ++lauf) {
        FalschesHauptfenster fenster(ordner);
        fenster.Waehlen("Track001.wav");
        Medienspieler spieler;
        Form2 form(fenster, spieler);
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
        form.CmdWiedergabe->setFocus();
        auto taste = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        hoerer.Lesen();
        taste(Qt::Key_W);
        const auto spaeter = MarkenNachGehoer(hoerer, taste);
        if (spaeter.size() == 2) {
            fehler.push_back(static_cast<double>(form.Steuerung().Blockanfang()) - 1000.0 -
                             spaeter[0]);
            fehler.push_back(static_cast<double>(form.Steuerung().Blockende()) - 2600.0 -
                             spaeter[1]);
        }
        form.reject();
        QTest::qWait(200);
    }
    std::vector<double> betrag;
    for (double f : fehler) {
        betrag.push_back(std::fabs(f));
    }
    std::printf("\nMarken nach Gehör: %zu Marken in %d Läufen\n", fehler.size(), laeufe);
    std::printf("  Median des Fehlers   %6.1f ms (Marke minus gehörte Stelle)\n", Median(fehler));
    std::printf("  Median des Betrags   %6.1f ms, größter %6.1f ms (Ziel: 20 ms)\n", Median(betrag),
                betrag.empty() ? 0.0 : *std::max_element(betrag.begin(), betrag.end()));
    MedienBefehl("close all");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestklangEinsetzen();
    const std::int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const int laeufe = argc > 2 ? std::atoi(argv[2]) : 10;
    Operationen(std::max<std::int64_t>(megabytes, 1));
    AenderungenAmOrt(std::max<std::int64_t>(megabytes, 1));
    MarkenNachGehoerMessen(std::max(laeufe, 1));
    MedienschichtSetzen(nullptr);
    return 0;
}
