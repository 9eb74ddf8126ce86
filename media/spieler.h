#pragma once
// The one player interface every window plays through (by way of the Wiedergabemodell): the
// player of the window's track, and files played beside it, each by its own player named by
// its path. Times are milliseconds of the medium; positions are what the user hears now.
// `Medienspieler` speaks the media command layer; tests use a fake that notes every call.
#include <cstdint>
#include <optional>
#include <string>

namespace sonabel {

class Spieler {
  public:
    virtual ~Spieler() = default;

    // The track: one file at a time; opening another replaces it.
    virtual void Oeffnen(const std::string& pfad) = 0;
    virtual void Schliessen() = 0;
    // Plays from `von` to the end, or to `bis`; returns at once.
    virtual void Abspielen(std::int64_t von, std::optional<std::int64_t> bis = {}) = 0;
    // Plays from `von` to `bis` and returns when that has been heard.
    virtual void AbspielenUndWarten(std::int64_t von, std::int64_t bis) = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Fortsetzen() = 0;
    virtual void Suchen(std::int64_t ms) = 0;
    // 0 when nothing is open.
    virtual std::int64_t Position() = 0;
    virtual std::int64_t Laenge() = 0;

    // A file beside the track (a confirmation sound, the saved block, a preview, an MP3 at a
    // speed): opened anew (it may have been rewritten), its speed in thousandths of normal
    // speed, played from where it stands, and stopped and closed so that it can be deleted or
    // rewritten. A path with a double quote in it cannot be named and stays silent.
    virtual void DateiOeffnen(const std::string& pfad) = 0;
    virtual void DateiTempo(const std::string& pfad, int tausendstel) = 0;
    virtual void DateiAbspielen(const std::string& pfad) = 0;
    virtual void DateiSchliessen(const std::string& pfad) = 0;
};

// The player over the program's media layer.
class Medienspieler : public Spieler {
  public:
    void Oeffnen(const std::string& pfad) override;
    void Schliessen() override;
    void Abspielen(std::int64_t von, std::optional<std::int64_t> bis = {}) override;
    void AbspielenUndWarten(std::int64_t von, std::int64_t bis) override;
    void Stop() override;
    void Pause() override;
    void Fortsetzen() override;
    void Suchen(std::int64_t ms) override;
    std::int64_t Position() override;
    std::int64_t Laenge() override;
    void DateiOeffnen(const std::string& pfad) override;
    void DateiTempo(const std::string& pfad, int tausendstel) override;
    void DateiAbspielen(const std::string& pfad) override;
    void DateiSchliessen(const std::string& pfad) override;
};

// The program's player: the one media layer holds every device, so one player serves every
// window.
Spieler& StandardSpieler();

} // namespace sonabel
