/*
 * Implements the two media devices: a player that decodes a medium into the mixer's ring, and a
 * recorder that turns captured input into a WAV file. The player holds a decoder behind
 * dekodSperre_ and pushes processed stereo frames into its Klangstrom ring, either ahead of a play
 * command or from Bedienen on the worker thread, while the output callback takes them.
 * SegmentStarten places a segment at a medium frame and Weiter extends the current one; Klangstrom
 * maps taken output frames back to medium frames for positions and limits. Where both locks are
 * taken, dekodSperre_ comes first and the short lock second. The recorder's input callback only
 * copies raw bytes into a ring; Abfliessen converts them to the chosen sample format and appends
 * them to a temporary file, which Speichern puts behind a fresh WAV header. Oeffnen must succeed
 * before any other player command, since they all use dekoder_.
 */
#include "media/geraete.h"

#include "core/dateien.h"
#include "wav/wav.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <sys/stat.h>

namespace sonabel {

namespace {
// Frames decoded ahead at a play command, so that the first period already has sound.
constexpr std::int64_t kVorrat = 8192;
// Most medium frames read from the decoder in one pass of Dekodieren's loop.
constexpr std::int64_t kStueck = 2048;
} // namespace

// ---- Player ----

Abspielgeraet::Abspielgeraet(Ausgabemischer& ausgabemischer, Klangtreiber& treiber,
                             std::string pfad, bool welle)
    : ausgabemischer_(ausgabemischer), treiber_(treiber), pfad_(std::move(pfad)), welle_(welle) {}

// Unregisters the stream so the mixer callback no longer touches klangstrom_ once its memory goes.
Abspielgeraet::~Abspielgeraet() {
    Schliessen();
}

void Abspielgeraet::Schliessen() {
    ausgabemischer_.Abmelden(&klangstrom_);
}

// A file's identity: inode, size and modification time in nanoseconds. When stat fails, a
// default-built Kennung is returned.
Abspielgeraet::Kennung Abspielgeraet::KennungLesen(const std::string& pfad) {
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0) {
        return {};
    }
    // Seconds and nanoseconds join into one count, so 5 s and 250 ns give 5'000'000'250.
    return {st.st_ino, st.st_size,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// Returns the decoder's error without touching the current state when the open fails. Otherwise it
// resets everything to a stopped medium at frame 0. dekodFertig_ stays true, so Bedienen decodes
// nothing until a segment is placed.
int Abspielgeraet::Oeffnen() {
    int fehler = 0;
    auto basis = DekodiererOeffnen(pfad_, fehler);
    if (!basis) {
        return fehler;
    }
    // The same lock order as SegmentStarten and Weiter: dekodSperre_ first, then the stream's
    // short lock.
    std::lock_guard<std::mutex> lock(dekodSperre_);
    dekoder_ = std::make_unique<GeschnittenerDekodierer>(std::move(basis));
    kennung_ = KennungLesen(pfad_);
    dekodPos_ = dekodEnde_ = 0;
    dekodFertig_ = true;
    std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
    klangstrom_.laeuft = false;
    klangstrom_.fertig = false;
    klangstrom_.anfang = 0;
    klangstrom_.start = -1;
    klangstrom_.verbraucht = 0;
    klangstrom_.ring.Leeren();
    ziel_ = dekoder_->Frames();
    segment_ = false;
    return MedienOk;
}

std::int64_t Abspielgeraet::MsZuFrames(std::int64_t ms) const {
    // A twelve-digit position at the rate of a made-up header does not fit: it stays the
    // largest frame number, which every command refuses or cuts as a place past the end.
    const std::int64_t rate = dekoder_->Rate();
    // Checks before multiplying, because ms * rate could overflow int64.
    if (ms > 0 && ms > std::numeric_limits<std::int64_t>::max() / rate) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // Integer division truncates: at 22050 frames per second, 1 ms gives 22 frames, not 22.05.
    return ms * rate / 1000;
}

std::int64_t Abspielgeraet::FramesZuMs(double frames) const {
    // The small tolerance keeps a double just below an exact millisecond from being floored one
    // lower. For example, 44100 frames at 44100 give 1000 ms.
    return static_cast<std::int64_t>(std::floor(frames * 1000.0 / dekoder_->Rate() + 1e-6));
}

std::int64_t Abspielgeraet::LaengeFrames() {
    std::lock_guard<std::mutex> lock(dekodSperre_);
    return dekoder_->Frames();
}

// Until the first frame of the segment is taken (start < 0), the position is the segment's start.
// After that, the heard output frames are clamped to [0, verbraucht], and each counts verhaeltnis
// medium frames. Example: anfang 1000, verhaeltnis 0.5, start 200, heard 600, verbraucht 300 gives
// k = 300 and a position of 1150.
double Abspielgeraet::Hoerposition() {
    // The driver clock is read before taking the short lock, so the lock is held only for the few
    // instructions below.
    std::int64_t gehoert = treiber_.GehoerteFrames();
    std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
    if (klangstrom_.start < 0) {
        return klangstrom_.anfang;
    }
    auto k = std::clamp<std::int64_t>(gehoert - klangstrom_.start, 0, klangstrom_.verbraucht);
    return klangstrom_.anfang + klangstrom_.verhaeltnis * static_cast<double>(k);
}

// Loops until `hoechstens` output frames are produced, the ring has no room, or the segment's end
// has been passed to the processing. It counts output frames as stereo pairs of samples.
void Abspielgeraet::Dekodieren(std::int64_t hoechstens) {
    std::int64_t erzeugt = 0;
    const std::int64_t kanaele = dekoder_->Kanaele();
    while (!dekodFertig_ && erzeugt < hoechstens) {
        // Room for the output of this piece, with a margin for the resampler's tail.
        auto frei = static_cast<std::int64_t>(klangstrom_.ring.Frei() / 2) - 1024;
        // Medium frames for this pass: at most kStueck, no more than remain up to dekodEnde_, and
        // no more than the free room converted back by medium frames per output frame. Example:
        // 20000 free samples give 10000 − 1024 = 8976 frames; at ratio 0.5 that allows 4488, so n
        // becomes 2048.
        std::int64_t n = std::min<std::int64_t>(
            {kStueck, dekodEnde_ - dekodPos_,
             static_cast<std::int64_t>(static_cast<double>(frei) * aufbereitung_->Verhaeltnis())});
        // With nothing left to read, a pass still runs with zero frames and `ende` set, so the
        // processing can emit its tail and the end gets marked.
        bool ende = dekodEnde_ - dekodPos_ <= 0;
        if (n <= 0 && !ende) {
            return; // ring full
        }
        std::int64_t gelesen = 0;
        if (n > 0) {
            roh_.resize(static_cast<std::size_t>(n * kanaele));
            // A negative result from Lesen counts as zero frames. Since that is fewer than n, a
            // read error ends the segment.
            gelesen = std::max<std::int64_t>(0, dekoder_->Lesen(roh_.data(), n));
            dekodPos_ += gelesen;
            ende = gelesen < n || dekodPos_ >= dekodEnde_;
        }
        aufbereitet_.clear();
        aufbereitung_->Verarbeiten(roh_.data(), gelesen, ende, aufbereitet_);
        klangstrom_.ring.Schreiben(aufbereitet_.data(), aufbereitet_.size());
        erzeugt += static_cast<std::int64_t>(aufbereitet_.size() / 2);
        // dekodiertBisEnde is set under the short lock, so the callback can tell an empty ring at
        // the segment's end from a gap.
        if (ende) {
            dekodFertig_ = true;
            std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
            klangstrom_.dekodiertBisEnde = true;
        }
    }
}

// Worker thread: decodes at most one second of output per call. It does nothing when no decoder is
// open or the segment is fully decoded.
void Abspielgeraet::Bedienen() {
    std::lock_guard<std::mutex> lock(dekodSperre_);
    if (dekoder_ && !dekodFertig_) {
        Dekodieren(kAusgaberate);
    }
}

// Refuses before changing any state when the output cannot start, with a distinct error when the
// driver reports no sound device.
int Abspielgeraet::SegmentStarten(std::int64_t von, std::int64_t bis, bool abspielen) {
    if (abspielen && !treiber_.AusgabeBereit(ausgabemischer_)) {
        return treiber_.Hinweis() ? FehlerKeinKlanggeraet : FehlerKlanggeraet;
    }
    std::lock_guard<std::mutex> lock(dekodSperre_);
    {
        std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
        // The callback stops taking frames before the ring is emptied below, which Ring::Leeren
        // requires.
        klangstrom_.laeuft = false;
    }
    std::int64_t laenge = dekoder_->Frames();
    // Example: length 1000, von 1200 and bis 500 become von 1000 and bis 1000. That is an empty
    // segment, which decodes straight to its end.
    von = std::clamp<std::int64_t>(von, 0, laenge);
    bis = std::clamp<std::int64_t>(bis, von, laenge);
    ziel_ = bis;
    dekoder_->Suchen(von);
    dekodPos_ = von;
    dekodEnde_ = bis;
    dekodFertig_ = false;
    // A fresh Aufbereitung per segment, so no processing state carries over a jump. It picks up
    // the current tempo_.
    aufbereitung_ = std::make_unique<Aufbereitung>(dekoder_->Rate(), dekoder_->Kanaele(), tempo_);
    klangstrom_.ring.Leeren();
    {
        std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
        klangstrom_.dekodiertBisEnde = false;
    }
    // The ring is filled before laeuft is set, so the callback never sees this segment empty at
    // its start.
    Dekodieren(kVorrat);
    std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
    klangstrom_.anfang = static_cast<double>(von);
    klangstrom_.verhaeltnis = aufbereitung_->Verhaeltnis();
    // start stays -1 until the segment's first frame is taken, and Hoerposition reports anfang
    // until then.
    klangstrom_.start = -1;
    klangstrom_.verbraucht = 0;
    // With no frame limit, the segment ends only when the decoded frames run out. Weiter sets a
    // finite limit.
    klangstrom_.grenze = std::numeric_limits<std::int64_t>::max();
    klangstrom_.fertig = false;
    klangstrom_.laeuft = abspielen;
    pausiert_ = false;
    segment_ = true;
    if (abspielen) {
        // A seek (abspielen false) leaves the prepared frames in the ring for a later Weiter
        // without registering the stream.
        ausgabemischer_.Anmelden(&klangstrom_);
    }
    return MedienOk;
}

// Extends the segment without seeking. `jetzt` is the medium frame reached by the output frames
// taken so far.
void Abspielgeraet::Weiter(std::int64_t bis) {
    std::lock_guard<std::mutex> lock(dekodSperre_);
    bis = std::clamp<std::int64_t>(bis, 0, dekoder_->Frames());
    ziel_ = bis;
    std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
    double jetzt =
        klangstrom_.anfang + klangstrom_.verhaeltnis * static_cast<double>(klangstrom_.verbraucht);
    if (!klangstrom_.laeuft) {
        // A new segment begins where the last one stopped; the ring still holds its frames.
        klangstrom_.anfang = jetzt;
        klangstrom_.start = -1;
        klangstrom_.verbraucht = 0;
    }
    // A target at or before the current position, within half a frame, finishes at once. For
    // example, jetzt 999.6 with bis 1000 counts as done.
    if (static_cast<double>(bis) <= jetzt + 0.5) {
        klangstrom_.fertig = true;
        klangstrom_.laeuft = false;
        return;
    }
    // Output frames allowed in total. Example: verbraucht 0, jetzt 1000, bis 3000 and verhaeltnis
    // 2 give a limit of 1000.
    klangstrom_.grenze = klangstrom_.verbraucht +
                         std::llround((static_cast<double>(bis) - jetzt) / klangstrom_.verhaeltnis);
    if (bis > dekodEnde_ && dekodFertig_) {
        // The decoder had stopped at the old end: it goes on from there.
        dekoder_->Suchen(dekodPos_);
        // The old Aufbereitung was already flushed at the previous end, so a new one starts clean
        // at dekodPos_.
        aufbereitung_ =
            std::make_unique<Aufbereitung>(dekoder_->Rate(), dekoder_->Kanaele(), tempo_);
        dekodFertig_ = false;
        klangstrom_.dekodiertBisEnde = false;
    }
    // Never below dekodPos_, so the remaining count in Dekodieren cannot go negative when bis lies
    // before the frames already decoded.
    dekodEnde_ = std::max(bis, dekodPos_);
    klangstrom_.fertig = false;
    klangstrom_.laeuft = true;
    pausiert_ = false;
}

int Abspielgeraet::Abspielen(const Befehl& b) {
    if (!treiber_.AusgabeBereit(ausgabemischer_)) {
        return treiber_.Hinweis() ? FehlerKeinKlanggeraet : FehlerKlanggeraet;
    }
    // Only when welle_ is false; the identity is compared with the one stored at Oeffnen.
    if (!welle_ && !(KennungLesen(pfad_) == kennung_)) {
        // A file played by its path may have been written anew since it was opened.
        bool spielt = false;
        {
            std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
            spielt = klangstrom_.laeuft;
        }
        // A running stream is not reopened under the callback; it plays on from the frames it has.
        if (!spielt) {
            // Unregisters first, because Oeffnen empties the ring the callback reads.
            ausgabemischer_.Abmelden(&klangstrom_);
            if (int f = Oeffnen(); f != MedienOk) {
                return f;
            }
        }
    }
    std::int64_t laenge = LaengeFrames();
    // Negative times count as 0. Without `bis` the play runs to the end, and SegmentStarten clamps
    // a `bis` past the end.
    std::int64_t bis = b.bis ? MsZuFrames(std::max<std::int64_t>(0, *b.bis)) : laenge;
    if (b.von) {
        std::int64_t von = MsZuFrames(std::max<std::int64_t>(0, *b.von));
        // A start exactly at the length is allowed and gives an empty segment; only a start beyond
        // it is refused.
        if (von > laenge) {
            return FehlerBereich;
        }
        return SegmentStarten(von, bis, true);
    }
    bool fortsetzbar = false;
    double position = 0;
    {
        std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
        // Continuing needs a placed segment that has not been taken to its end.
        fortsetzbar = segment_ && !klangstrom_.fertig;
        position = klangstrom_.anfang +
                   klangstrom_.verhaeltnis * static_cast<double>(klangstrom_.verbraucht);
    }
    if (fortsetzbar && position < static_cast<double>(laenge)) {
        // Weiter sets laeuft before the stream is registered, so the callback finds it already
        // running.
        Weiter(bis);
        ausgabemischer_.Anmelden(&klangstrom_);
        return MedienOk;
    }
    // At the end of the medium a play without a start begins again at the beginning.
    auto von = static_cast<std::int64_t>(position);
    // Example: length 5000 and position 5000 restart at 0. So does position 4000 with bis 3000,
    // since the target lies behind.
    return SegmentStarten(von >= laenge || von >= bis ? 0 : von, bis, true);
}

// Only a running, unfinished segment becomes paused; in any other state this succeeds without
// effect. The ring keeps its frames for Fortsetzen.
int Abspielgeraet::Pause() {
    std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
    if (klangstrom_.laeuft && !klangstrom_.fertig) {
        klangstrom_.laeuft = false;
        pausiert_ = true;
    }
    return MedienOk;
}

// Acts only after a Pause and continues to the stored end of the play range.
int Abspielgeraet::Fortsetzen() {
    if (!pausiert_) {
        return MedienOk;
    }
    Weiter(ziel_);
    return MedienOk;
}

// Clears pausiert_, so Fortsetzen does nothing afterwards. A plain Abspielen still continues from
// the stopped position.
int Abspielgeraet::Stop() {
    std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
    klangstrom_.laeuft = false;
    pausiert_ = false;
    return MedienOk;
}

// Requires b.bis when bisEnde is not set. It places a segment that does not play, from the target
// to the end of the medium.
int Abspielgeraet::Suchen(const Befehl& b) {
    std::int64_t laenge = LaengeFrames();
    std::int64_t ziel = b.bisEnde ? laenge : MsZuFrames(std::max<std::int64_t>(0, *b.bis));
    if (ziel > laenge) {
        return FehlerBereich;
    }
    return SegmentStarten(ziel, laenge, false);
}

// Only the tempo can change: format fields are refused, and the tempo must lie in (0, 100000].
int Abspielgeraet::Setzen(const Befehl& b) {
    if (b.bits || b.rate || b.kanaele) {
        return FehlerNichtMoeglich;
    }
    if (!b.tempo) {
        return MedienOk;
    }
    if (*b.tempo <= 0 || *b.tempo > 100000) {
        return FehlerParameter;
    }
    tempo_ = *b.tempo;
    bool spielt = false;
    double jetzt = 0;
    {
        std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
        spielt = klangstrom_.laeuft && !klangstrom_.fertig;
        jetzt = klangstrom_.anfang +
                klangstrom_.verhaeltnis * static_cast<double>(klangstrom_.verbraucht);
    }
    // The frames already prepared carry the old speed: prepare anew from where it is.
    bool warPausiert = pausiert_;
    // Restarts from the rounded current position up to ziel_, playing again only if it was
    // playing.
    int fehler = SegmentStarten(std::llround(jetzt), ziel_, spielt);
    // SegmentStarten clears pausiert_; restoring it keeps a paused player resumable by Fortsetzen.
    pausiert_ = warPausiert;
    return fehler;
}

int Abspielgeraet::Status(StatusFrage frage, std::string& antwort) {
    switch (frage) {
    case StatusFrage::Laenge:
        antwort = std::to_string(FramesZuMs(static_cast<double>(LaengeFrames())));
        break;
    case StatusFrage::Position:
        antwort = std::to_string(FramesZuMs(Hoerposition()));
        break;
    case StatusFrage::Modus: {
        std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
        // Playing takes precedence over the paused flag.
        antwort = klangstrom_.laeuft && !klangstrom_.fertig ? "playing"
                  : pausiert_                               ? "paused"
                                                            : "stopped";
        break;
    }
    }
    return MedienOk;
}

// Polls every 5 ms. It returns when the segment is paused or stopped, when its last frame has been
// heard, or when a real-time clock has not moved for 3 s. The test driver advances its clock only
// in Warten, so it never stalls.
void Abspielgeraet::WartenBisFertig() {
    std::int64_t zuletztGehoert = -1;
    auto stillstandSeit = std::chrono::steady_clock::now();
    for (;;) {
        std::int64_t gehoert = treiber_.GehoerteFrames();
        {
            std::lock_guard<Kurzsperre> s(klangstrom_.sperre);
            if (!klangstrom_.laeuft && !klangstrom_.fertig) {
                return; // paused or stopped meanwhile
            }
            // Done when the last frame has reached the listener, not when it was handed over.
            if (klangstrom_.fertig &&
                (klangstrom_.start < 0 || gehoert >= klangstrom_.start + klangstrom_.verbraucht)) {
                klangstrom_.laeuft = false;
                return;
            }
        }
        auto jetzt = std::chrono::steady_clock::now();
        if (gehoert != zuletztGehoert) {
            zuletztGehoert = gehoert;
            stillstandSeit = jetzt;
        } else if (treiber_.Echtzeit() && jetzt - stillstandSeit > std::chrono::seconds(3)) {
            return; // the output stream no longer runs: do not hang the program
        }
        treiber_.Warten(5);
    }
}

// Only when welle_ is set. `von` defaults to the heard position and `bis` to the end. A range with
// `bis` before `von` or `von` past the length is refused.
int Abspielgeraet::Loeschen(const Befehl& b) {
    if (!welle_) {
        return FehlerNichtMoeglich;
    }
    Stop();
    std::int64_t laenge = LaengeFrames();
    std::int64_t von = b.von ? MsZuFrames(std::max<std::int64_t>(0, *b.von))
                             : static_cast<std::int64_t>(Hoerposition());
    std::int64_t bis = b.bis ? MsZuFrames(std::max<std::int64_t>(0, *b.bis)) : laenge;
    if (von > laenge || bis < von) {
        return FehlerBereich;
    }
    {
        std::lock_guard<std::mutex> lock(dekodSperre_);
        // The cut is recorded in the decoder's Schnitte; Speichern later copies only the kept
        // pieces of the source.
        dekoder_->Schnitte().Entfernen(von, std::min(bis, laenge));
    }
    // Seeks to the cut point in the shortened medium, without playing.
    return SegmentStarten(von, LaengeFrames(), false);
}

int Abspielgeraet::Speichern(const Befehl& b) {
    if (!welle_) {
        return FehlerNichtMoeglich;
    }
    Stop();
    std::string ziel = b.ziel.empty() ? pfad_ : b.ziel;
    // The new file takes its format from the source file at pfad_, even when the target differs.
    WavAufbau aufbau = WavAufbauVon(SpurOeffnen(pfad_));
    // The header's byte rate (rate times alignment) and alignment must fit their fields.
    const std::int64_t byteRate = std::int64_t{aufbau.rate} * aufbau.blockAlign;
    const std::int64_t ausrichtung = std::int64_t{aufbau.kanaele} * aufbau.bits / 8;
    constexpr std::int64_t kFeld = std::numeric_limits<std::int32_t>::max();
    // Only PCM (format tag 1) with positive rate and alignment whose derived header fields fit
    // their 32-bit and 16-bit widths.
    if (aufbau.formatTag != 1 || aufbau.blockAlign <= 0 || aufbau.rate <= 0 || byteRate > kFeld ||
        ausrichtung <= 0 || ausrichtung > std::numeric_limits<std::int16_t>::max() ||
        ausrichtung * aufbau.rate > kFeld) {
        return FehlerFormat;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> stuecke;
    {
        std::lock_guard<std::mutex> lock(dekodSperre_);
        stuecke = dekoder_->Schnitte().Stuecke();
    }
    // The samples are copied piece by piece, never loaded whole.
    std::int64_t bytes = 0;
    for (auto& [anfang, laenge] : stuecke) {
        // Frame pieces become byte offsets. Example: blockAlign 4 and piece (100, 50) give offset
        // 400 and length 200, shortened if the data ends sooner.
        anfang *= aufbau.blockAlign;
        // Never past the data, even where the decoder counted more frames than it holds.
        laenge = std::max<std::int64_t>(
            0, std::min<std::int64_t>(laenge * aufbau.blockAlign, aufbau.datenBytes - anfang));
        bytes += laenge;
    }
    // The 32-bit RIFF sizes must hold the data plus the 44-byte header.
    if (bytes > 0xFFFFFFFFLL - 44) {
        return FehlerSchreiben;
    }
    // Hidden files of earlier runs killed in this folder go, as with every writer here.
    VerwaisteTemporaerdateienEntfernen(std::filesystem::path(ziel).parent_path());
    SichereErsetzung ersetzung(ziel);
    {
        BinaerDatei ein(pfad_, BinaerDatei::Modus::Lesen);
        BinaerDatei aus(ersetzung);
        auto kopf = WavKopf::Neu(aufbau.bits, aufbau.rate, aufbau.kanaele,
                                 static_cast<std::uint32_t>(bytes));
        // Alignment and byte rate come from the source rather than from WavKopf::Neu, so an
        // unusual block alignment is kept.
        kopf.blockAlign = static_cast<std::int16_t>(aufbau.blockAlign);
        kopf.bytesProSekunde = static_cast<std::int32_t>(byteRate);
        auto kopfBytes = kopf.Bytes();
        // BinaerDatei positions count from 1 here, which is why the source offset below also adds
        // 1.
        std::int64_t position = 1;
        if (!ein.Offen() || !aus.Schreiben(position, kopfBytes.data(), kopfBytes.size())) {
            return FehlerSchreiben;
        }
        position += static_cast<std::int64_t>(kopfBytes.size());
        // The kept pieces are copied inside the kernel, never through a buffer of ours.
        for (const auto& [anfang, laenge] : stuecke) {
            if (laenge > 0 &&
                !aus.Kopieren(ein, aufbau.datenStart + anfang + 1, position, laenge)) {
                return FehlerSchreiben;
            }
            position += std::max<std::int64_t>(laenge, 0);
        }
    }
    // The block above has closed both files before the replacement is taken over.
    if (!ersetzung.Uebernehmen()) {
        return FehlerSchreiben;
    }
    // When the source itself was replaced, it is reopened so the decoder and the stored identity
    // follow the new file. The stream is unregistered first, because Oeffnen empties its ring.
    if (ziel == pfad_) {
        ausgabemischer_.Abmelden(&klangstrom_);
        return Oeffnen();
    }
    return MedienOk;
}

// ---- Recorder ----

Aufnahmegeraet::Aufnahmegeraet(Klangtreiber& treiber) : treiber_(treiber) {}

// The input stream stops before the temporary file is closed, so the callback no longer delivers.
Aufnahmegeraet::~Aufnahmegeraet() {
    Schliessen();
    if (daten_ != nullptr) {
        std::fclose(daten_);
    }
}

// Stops and drops the input stream; captured data already written stays for Speichern.
void Aufnahmegeraet::Schliessen() {
    if (strom_) {
        strom_->Anhalten();
        strom_.reset();
    }
    nimmtAuf_ = false;
}

// Runs in the input callback without locks. Paused frames are dropped, and a block that does not
// fit whole is dropped and counted in verloren_ rather than split. Example: 512 stereo 32-bit
// frames need 4096 bytes.
void Aufnahmegeraet::Empfangen(const void* daten, unsigned long frames) {
    if (pausiert_.load(std::memory_order_relaxed)) {
        return;
    }
    std::size_t bytes = frames * static_cast<std::size_t>(bytesProFrame_.load());
    if (ring_.Frei() < bytes) {
        verloren_.fetch_add(frames);
        return;
    }
    ring_.Schreiben(static_cast<const std::uint8_t*>(daten), bytes);
}

// Under dateiSperre_, moves whole frames from the ring in blocks of up to 4096 frames. Each block
// is converted to bits_ and kanaele_ and appended to a temporary file made on first use.
void Aufnahmegeraet::Abfliessen() {
    std::lock_guard<std::mutex> lock(dateiSperre_);
    const std::size_t breite = static_cast<std::size_t>(EingangsBreite());
    const std::size_t proFrame = breite * static_cast<std::size_t>(eingangsKanaele_);
    // Mixing applies when the stream delivers two channels but mono was asked for.
    const bool mischen = eingangsKanaele_ == 2 && kanaele_ == 1;
    std::vector<std::uint8_t> ein(proFrame * 4096);
    std::vector<std::uint8_t> aus;
    // Sample `i` of the block as a signed value of its width.
    auto probe = [&](std::size_t i) -> std::int64_t {
        if (breite == 2) {
            // Two little-endian bytes, sign-extended through int16.
            return static_cast<std::int16_t>(ein[i * 2] | ein[i * 2 + 1] << 8);
        }
        std::uint32_t u = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            u |= static_cast<std::uint32_t>(ein[i * 4 + b]) << (8 * b);
        }
        return static_cast<std::int32_t>(u);
    };
    for (;;) {
        // Rounded down to whole frames, so a partial frame stays for the next pass. Example: 10
        // bytes of 4-byte frames read 8.
        std::size_t belegt = ring_.Belegt() / proFrame * proFrame;
        std::size_t n = ring_.Lesen(ein.data(), std::min(belegt, ein.size()));
        if (n == 0) {
            return;
        }
        if (daten_ == nullptr) {
            daten_ = std::tmpfile();
            if (daten_ == nullptr) {
                // The block just read is dropped; the next block tries the temporary file again.
                continue; // nowhere to write: the samples are lost
            }
        }
        aus.clear();
        // `i` counts input samples and takes two at a time when mixing down to mono.
        for (std::size_t i = 0; i < n / breite; i += mischen ? 2 : 1) {
            std::int64_t wert = mischen ? MonoMittel(probe(i), probe(i + 1)) : probe(i);
            // Little-endian; 8-bit is unsigned, 24-bit keeps the upper three bytes of 32.
            if (bits_ == 8) {
                // The 16-bit input keeps its upper byte, offset to unsigned: −32768 gives 0 and
                // 32767 gives 255.
                aus.push_back(static_cast<std::uint8_t>((wert >> 8) + 128));
                continue;
            }
            auto u = static_cast<std::uint32_t>(wert);
            // 16 bits write bytes 0–1, 24 bits bytes 1–3 of the 32-bit sample, and 32 bits bytes
            // 0–3.
            for (int b = bits_ == 24 ? 1 : 0; b < (bits_ == 16 ? 2 : 4); ++b) {
                aus.push_back(static_cast<std::uint8_t>(u >> (8 * b)));
            }
        }
        // datenBytes_ grows only by blocks written in full.
        if (std::fwrite(aus.data(), 1, aus.size(), daten_) == aus.size()) {
            datenBytes_ += static_cast<std::int64_t>(aus.size());
        }
    }
}

void Aufnahmegeraet::Bedienen() {
    Abfliessen();
}

// Drops all captured data; the next Abfliessen starts a new temporary file.
void Aufnahmegeraet::Verwerfen() {
    std::lock_guard<std::mutex> lock(dateiSperre_);
    if (daten_ != nullptr) {
        std::fclose(daten_);
        daten_ = nullptr;
    }
    datenBytes_ = 0;
}

// Fields not given keep their values, and the rate must be one that Aufnahmemodi offers. An
// unchanged format succeeds even while recording; a change then is refused.
int Aufnahmegeraet::Setzen(const Befehl& b) {
    if (b.tempo) {
        return FehlerNichtMoeglich;
    }
    int bits = b.bits.value_or(bits_), rate = b.rate.value_or(rate_),
        kanaele = b.kanaele.value_or(kanaele_);
    bool rateBekannt = false;
    for (const auto& modus : Aufnahmemodi()) {
        rateBekannt = rateBekannt || modus.samplesProSekunde == rate;
    }
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || (kanaele != 1 && kanaele != 2) ||
        !rateBekannt) {
        return FehlerParameter;
    }
    if (bits == bits_ && rate == rate_ && kanaele == kanaele_) {
        return MedienOk;
    }
    if (nimmtAuf_) {
        return FehlerNichtMoeglich;
    }
    // Samples of another format cannot share one file.
    Verwerfen();
    // Under the lock the service thread drains the ring with: it reads the format there.
    std::lock_guard<std::mutex> lock(dateiSperre_);
    bits_ = bits;
    rate_ = rate;
    kanaele_ = kanaele;
    return MedienOk;
}

// While recording, this only resumes from a pause.
int Aufnahmegeraet::Aufnehmen(const Befehl&) {
    if (nimmtAuf_) {
        pausiert_ = false;
        return MedienOk;
    }
    auto strom = treiber_.EingabeOeffnen(rate_, kanaele_, bits_ > 16, *this);
    if (!strom) {
        return treiber_.Hinweis() ? FehlerKeinKlanggeraet : FehlerKlanggeraet;
    }
    {
        // The worker drains the ring by the frame size of the stream that fills it.
        std::lock_guard<std::mutex> lock(dateiSperre_);
        eingangsKanaele_ = strom->Kanaele();
        // Example: two channels of 32-bit input give 8 bytes per frame.
        bytesProFrame_ = eingangsKanaele_ * EingangsBreite();
        ring_.Leeren();
    }
    strom_ = std::move(strom);
    pausiert_ = false;
    // On a failed start the stream is dropped and nimmtAuf_ stays false.
    if (!strom_->Starten()) {
        strom_.reset();
        return FehlerKlanggeraet;
    }
    nimmtAuf_ = true;
    return MedienOk;
}

int Aufnahmegeraet::Pause() {
    if (!nimmtAuf_) {
        return FehlerNichtMoeglich;
    }
    pausiert_ = true;
    return MedienOk;
}

int Aufnahmegeraet::Fortsetzen() {
    if (!nimmtAuf_) {
        return FehlerNichtMoeglich;
    }
    pausiert_ = false;
    return MedienOk;
}

// The stream stops first so no more frames arrive, then what remains in the ring goes to the file.
// The data is kept, so a later Aufnehmen in the same format appends.
int Aufnahmegeraet::Stop() {
    if (strom_) {
        strom_->Anhalten();
        strom_.reset();
    }
    nimmtAuf_ = false;
    Abfliessen();
    return MedienOk;
}

// Only a seek to the start is possible, and it discards the recording.
int Aufnahmegeraet::Suchen(const Befehl& b) {
    if (b.bisEnde || b.bis.value_or(0) != 0) {
        return FehlerNichtMoeglich;
    }
    Stop();
    Verwerfen();
    return MedienOk;
}

// Needs a target name. It writes a header sized from datenBytes_, then copies the temporary file
// in 1 MiB blocks.
int Aufnahmegeraet::Speichern(const Befehl& b) {
    if (b.ziel.empty()) {
        return FehlerParameter;
    }
    Stop();
    std::lock_guard<std::mutex> lock(dateiSperre_);
    if (datenBytes_ > 0xFFFFFFFFLL - 44) {
        return FehlerSchreiben;
    }
    VerwaisteTemporaerdateienEntfernen(std::filesystem::path(b.ziel).parent_path());
    SichereErsetzung ersetzung(b.ziel);
    {
        BinaerDatei aus(ersetzung);
        auto kopf =
            WavKopf::Neu(bits_, rate_, kanaele_, static_cast<std::uint32_t>(datenBytes_)).Bytes();
        std::int64_t position = 1;
        bool gut = aus.Schreiben(position, kopf.data(), static_cast<std::int64_t>(kopf.size()));
        position += static_cast<std::int64_t>(kopf.size());
        if (daten_ != nullptr) {
            std::fflush(daten_);
            std::rewind(daten_);
            std::vector<char> puffer(1 << 20);
            for (std::size_t n;
                 gut && (n = std::fread(puffer.data(), 1, puffer.size(), daten_)) > 0;) {
                gut = aus.Schreiben(position, puffer.data(), static_cast<std::int64_t>(n));
                position += static_cast<std::int64_t>(n);
            }
            // Back to the end, so a later recording appends after the saved data.
            std::fseek(daten_, 0, SEEK_END);
        }
        if (!gut) {
            return FehlerSchreiben;
        }
    }
    return ersetzung.Uebernehmen() ? MedienOk : FehlerSchreiben;
}

// The mode needs no lock; the length in ms comes from the bytes written.
int Aufnahmegeraet::Status(StatusFrage frage, std::string& antwort) {
    if (frage == StatusFrage::Modus) {
        antwort = nimmtAuf_ ? (pausiert_ ? "paused" : "recording") : "stopped";
        return MedienOk;
    }
    std::lock_guard<std::mutex> lock(dateiSperre_);
    std::int64_t proFrame = kanaele_ * bits_ / 8;
    // Example: 16-bit stereo at 44100 with 176400 bytes gives 44100 frames, that is 1000 ms.
    antwort = std::to_string(datenBytes_ / proFrame * 1000 / rate_);
    return MedienOk;
}

} // namespace sonabel
