#pragma once
// The "Palette" dialog: lists the palette files of the program's "Palette"
// folder, shows the selected one as a grid of swatches, changes a swatch's
// colour through the colour dialog, saves the palette, makes a stored
// palette the colour strip's ("Default") and deletes a file with Delete.
#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace platform {
class Surface;
}

class PaletteDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSwatches = 257;

    explicit PaletteDialog(QWidget* parent = nullptr);
    ~PaletteDialog() override;

    // Shows the dialog modally. True when cancelled; after OK FileNamePalette
    // receives the colour strip's palette file.
    bool ShowForm(QString& FileNamePalette);
    // Reads the file (an empty or missing name reads the strip's palette) and
    // lays out the swatches. PalFile receives the path read.
    void LoadPalette(QString& PalFile);
    // Writes the palette shown over the selected file (after asking) or
    // under a name chosen in the save dialog.
    void SavePalette();

    bool Cancelled() const { return cancelled_; }
    const std::vector<int>& PaletteColors() const { return paletteColors_; }
    // True once a palette has been read.
    bool PaletteLoaded() const { return paletteLoaded_; }

    QListWidget* FileList() const { return fileList_; }
    platform::Surface* SwatchArea() const { return swatchArea_; }
    platform::Surface* PictureColor(int i) const;
    QPushButton* CmdOk() const { return cmdOk_; }
    QPushButton* CmdCancel() const { return cmdCancel_; }
    QPushButton* CmdSavePalette() const { return cmdSavePalette_; }
    QPushButton* CmdDefault() const { return cmdDefault_; }
    // The folder FileList lists.
    QString FolderPath() const { return folder_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshList();
    void fileSelected();
    QString selectedPath() const;
    void layoutSwatches();
    void swatchReleased(int i);
    void defaultClicked();
    void deleteSelected();
    bool storePalette(const QString& path, const QByteArray& bytes);

    QLabel* labelSelect_ = nullptr;
    QLabel* labelSwatches_ = nullptr;
    QListWidget* fileList_ = nullptr;
    platform::Surface* swatchArea_ = nullptr;
    std::vector<platform::Surface*> pictureColor_;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdSavePalette_ = nullptr;
    QPushButton* cmdDefault_ = nullptr;

    QString folder_;
    std::vector<int> paletteColors_;
    bool paletteLoaded_ = false;
    bool cancelled_ = true;
};
