#pragma once
// The file choice "Sonabel" of the editor's insertion: another WAV file of the track folder,
// heard and confirmed. The chosen full path, or empty after Abbruch.
#include <QDialog>

#include <filesystem>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace sonabel {

class Wiedergabemodell;

class Dateiwahl : public QDialog {
    Q_OBJECT
  public:
    // Offers every *.wav of `ordner` except `ausgenommen` (the track being edited).
    Dateiwahl(QWidget* eltern, Wiedergabemodell& wiedergabe, const std::filesystem::path& ordner,
              const std::string& ausgenommen);

    // The full path of the choice; empty after Abbruch or without a file.
    const std::string& GewaehlteDatei() const { return gewaehlteDatei_; }
    void reject() override;

    QLabel* LblName;
    QListWidget* LstDateien;
    QPushButton* CmdOk;
    QPushButton* CmdAbbruch;
    QPushButton* CmdWiedergabe;

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void VorhoerenBeenden();
    void LstDateienClick();
    void CmdOkClick();

    Wiedergabemodell& wiedergabe_;
    std::filesystem::path ordner_;
    std::string gewaehlteDatei_;
};

// The WAV files the choice offers, sorted as the track list: every *.wav (any letter case)
// of `ordner` but `ausgenommen`.
std::vector<std::string> WavDateienZurWahl(const std::filesystem::path& ordner,
                                           const std::string& ausgenommen);

} // namespace sonabel
