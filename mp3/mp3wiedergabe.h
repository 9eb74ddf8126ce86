#pragma once
// Playback in the MP3 window: one file at a time, played beside the track by its own player
// (named by its quoted path), at a speed in thousandths of normal speed that stays for the next
// file played. No widgets: the window shows the messages these return.
#include <optional>
#include <string>

namespace sonabel {

class Wiedergabemodell;

class Mp3Wiedergabe {
  public:
    explicit Mp3Wiedergabe(Wiedergabemodell& wiedergabe) : wiedergabe_(wiedergabe) {}

    static constexpr int NormalesTempo = 1000;
    static constexpr int Tempostufe = 10; // one percent per key press
    static constexpr int HoechstesTempo = 32000;
    static constexpr int NiedrigstesTempo = 100;

    // Stops and closes the file played before, then opens `pfad` and plays it from its start
    // at the current speed. A path with a double quote in it cannot be named and stays silent.
    void Abspielen(const std::string& pfad);
    // One percent faster or slower; the message to show when the limit is reached (the speed
    // then stays).
    std::optional<std::string> Schneller();
    std::optional<std::string> Langsamer();
    void TempoNormal();
    // Stops and closes the file played last (so that it can be deleted or overwritten).
    void Schliessen();

    int Tempo() const { return tempo_; }
    // The quoted path of the file played last; empty before the first playback.
    const std::string& Geraet() const { return geraet_; }

  private:
    void TempoSenden();
    Wiedergabemodell& wiedergabe_;
    int tempo_ = NormalesTempo;
    std::string pfad_;
    std::string geraet_;
};

} // namespace sonabel
