#pragma once
// The editor's state and what each of its keys does to it, without widgets. The window
// implements the hooks (messages, the pause and resume buttons, the status timer, the short
// preview); the editor plays through the window's Wiedergabemodell, move by move, keeping its
// own state of pause and resume.
#include "editor/bearbeitung.h"
#include "media/wiedergabemodell.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sonabel {

// The time typed for a jump, in seconds: minutes and seconds when a number alone stands
// before the first ':' ("2:05"; the default "0:00 bis 0:10" reads 0:00), else the seconds the
// answer begins with ("90 bis 1:30" reads 90); a comma is a decimal point. nullopt when the
// answer does not begin with a number. Never NaN; digits beyond any length read as infinity.
std::optional<double> ZeitsprungSekunden(const std::string& antwort);

// What the window does for the editor.
class Editoransicht {
  public:
    virtual ~Editoransicht() = default;
    virtual void Melden(const std::string& text) = 0;
    // Paused: the pause button hidden and the resume button shown; else the other way.
    virtual void PausiertZeigen(bool pausiert) = 0;
    virtual void StatusuhrSchalten(bool an) = 0;
    // Starts the short preview: 900 ms later KurzvorschauEnde() stops the player.
    virtual void KurzvorschauStarten() = 0;
    // The status line changed (length or position).
    virtual void StatuszeileAendern() = 0;
    // Runs a byte operation on the track and returns its result. The window runs it on a
    // worker while it waits: `arbeit` touches only files, never the player or this view.
    virtual Ergebnis Arbeiten(const std::function<Ergebnis()>& arbeit) { return arbeit(); }
};

class Editorsteuerung {
  public:
    Editorsteuerung(Wiedergabemodell& wiedergabe, Editoransicht& ansicht);

    // Opening: no block, no insertion point, no markers, not paused; the player opens the
    // track. `sprungweite` is W of the settings (10 to 250). A track the player cannot open is
    // said (NichtGeoeffnet), one it plays but the editor cannot change too (FormatMeldung).
    void Laden(const std::filesystem::path& spur, const std::filesystem::path& ordner,
               std::int64_t sprungweite);
    void Schliessen();

    // Playing and moving (W, P, R, Page Up/F9, F10, F11, Page Down/F12, A/Home, E/End).
    void Wiedergabe();
    void Pause();
    void Fortsetzen();
    enum class Sprung { SchnellZurueck, LangsamZurueck, LangsamVor, SchnellVor };
    void Springen(Sprung sprung);
    void Dateianfang();
    void Dateiende();
    // U: the input box's default text, then the answer (empty ends). The answer's first time
    // counts, so that the default text itself goes to 0:00.
    std::string ZeitsprungVorgabe();
    void Zeitsprung(const std::string& antwort);
    void KurzvorschauEnde();

    // The block keys F1 to F8.
    void BlockanfangSetzen();
    void BlockendeSetzen();
    void BlockanfangZurueck();
    void BlockanfangVor();
    void BlockendeZurueck();
    void BlockendeVor();
    void BlockAnhoeren();
    void OhneBlockVorhoeren();

    // The byte operations. Each closes the player, changes the files through the core and
    // opens the track again; `fortschritt` is called once per block. Each returns the outcome
    // to report (an empty message reports nothing).
    Ergebnis BlockLoeschen(const Fortschritt& fortschritt);
    Ergebnis BlockSpeichern(const Fortschritt& fortschritt);
    Ergebnis BlockTauschen(const Fortschritt& fortschritt);
    // After the level of the saved block changed: an insertion goes where the block was.
    void BlockniveauGeaendert();
    // Insertion: the checks before the file choice (insertion point, size), then the insert.
    std::optional<Ergebnis> EinfuegenPruefen();
    Ergebnis DateiEinfuegen(const std::filesystem::path& quelle, const Fortschritt& fortschritt);
    // S: the answer of the input box.
    Ergebnis StilleEinfuegen(const std::string& antwort, const Fortschritt& fortschritt);
    Ergebnis Entknacken(const Fortschritt& fortschritt);
    // K: the loudness of the marked block as one sentence ("Block: Lautheit minus 18,4 LUFS,
    // ..."); playback stops, no file changes.
    Ergebnis BlockLautheit(const Fortschritt& fortschritt);
    // Markers (M, G, Z).
    void MarkeSetzen();
    // G: nullopt when there is no marker (the message is shown); else the default text, whose
    // first number the answer reads as it does every answer's.
    std::optional<std::string> MarkeVorgabe();
    void GeheZurMarke(const std::string& antwort);
    Ergebnis Zerlegen(const Fortschritt& fortschritt);

    // The status line: "Dauer: m:ss  24Bit 48Khz Stereo  Position:" (the format the track
    // really has, as the track list names it; left out when the track opens as no WAV) and
    // "  m:ss".
    std::string Statustext();
    std::string Positionstext();

    // State, in milliseconds.
    std::int64_t Blockanfang() const { return blockanfang_; }
    std::int64_t Blockende() const { return blockende_; }
    // -1 when not set.
    std::int64_t Einfuegepunkt() const { return einfuegepunkt_; }
    std::int64_t Fortsetzposition() const { return fortsetzposition_; }
    bool Pausiert() const { return pausiert_; }
    const Markenliste& Marken() const { return marken_; }
    const std::filesystem::path& Spur() const { return spur_; }
    std::filesystem::path Blockdatei() const { return ordner_ / BlockDateiname; }
    // False when the player could not open the track (length 0); every key then only says so.
    bool Geoeffnet() const { return laenge_ > 0; }

    // Ctrl+Z and Ctrl+Y: undoes the last step that changed the edited track, or redoes the one
    // undone last, and opens the track again; the message says what was done ("Rückgängig:
    // Block löschen in Track001.wav"). Steps of other files of the folder stay.
    Ergebnis VerlaufSchritt(bool rueckgaengig);

  private:
    bool PruefenGeoeffnet();
    // Opens the track in the player and reads its format for the status line; nullopt when it
    // opens as no WAV.
    std::optional<sonabel::Spur> Oeffnen();
    void Neuladen();
    // `auchSchliessen`: one more file no player may hold (the one inserted).
    Ergebnis Ausfuehren(const std::function<Ergebnis()>& operation,
                        const std::filesystem::path& auchSchliessen = {});

    // The window's playing, move by move.
    Wiedergabemodell& spieler_;
    Editoransicht& ansicht_;
    std::filesystem::path spur_;
    std::filesystem::path ordner_;
    std::int64_t w_ = 100;
    std::int64_t laenge_ = 0;
    std::string formattext_; // the track's format as the status line says it, or empty
    std::int64_t blockanfang_ = 0;
    std::int64_t blockende_ = 0;
    std::int64_t einfuegepunkt_ = -1;
    std::int64_t fortsetzposition_ = 0;
    bool pausiert_ = false;
    Markenliste marken_;
};

inline constexpr const char* NichtGeoeffnet =
    "Die Datei kann nicht abgespielt werden.\nBitte prüfen Sie, ob sie eine gültige "
    "Wave-Datei ist.";
inline constexpr const char* KeinBlockMarkiert = "kein Block markiert!";
inline constexpr const char* KeinEinfuegepunkt =
    "Der nötige Einfügepunkt ist nicht gesetzt. \nNutzen Sie hierfür bitte die Pausenfunktion";

} // namespace sonabel
