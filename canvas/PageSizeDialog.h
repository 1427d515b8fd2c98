#pragma once
// The modal "Page Size" dialog of a new drawing: a paper preset, the
// orientation, the unit the size is shown in and the page colour. The
// orientation it picks is stored at once (Document::PrinterOrientation),
// Cancel or not; the unit becomes the page unit (Document::UnitScaleMode,
// saved as "Main"/"ScaleMode") only when the user picked another one and
// pressed "Ok".
#include <QDialog>
#include <QPixmap>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace platform {
class Surface;
}

class PageSizeDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog for the page cWidth x cHeight (pixels) in the colour
    // cColor and returns True when the user cancelled. The chosen size and
    // colour are written back in both cases (cImage becomes empty); callers
    // use them only after OK. The dialog is gone when this returns.
    static bool ShowForm(float& cWidth, float& cHeight, QString& cImage, int& cColor);

    // Builds the dialog and runs its Load without showing it, so that tests
    // and ShowForm can work its controls.
    explicit PageSizeDialog(QWidget* parent = nullptr);

    // The size held and returned, in pixels.
    float PageWidth = 0;
    float PageHeight = 0;
    // The size in portrait; the orientation options derive the held size from it.
    float PortraitWidth = 0;
    float PortraitHeight = 0;
    // How the dialog was left. Any way out other than "Ok" counts as a cancel.
    bool Cancelled = true;
    // The page unit of the unit option last chosen (3 pixels, 5 inches,
    // 6 millimetres), 0 before any.
    short ChosenUnit = 0;

    // Which page picture the orientation frame shows: 0 upright, 1 lying.
    int PageShown() const { return m_PageShown; }

private:
    void Form_Load();
    void PaperList_Click(int row);
    void OptionType_Click(int index);
    void optOrien_Click(int index);
    void TxtWidth_Change();
    void TxtHeight_Change();
    void cmdColor_Click();
    void ComOk_Click();
    void CmdCancel_Click();

    // The held value that a size box's text stands for, or `held` when the
    // text is not a number.
    float ReadBox(const QLineEdit* box, float held) const;
    // Writes a box's text; a real change runs the box's Change, as typing would.
    void WriteBox(QLineEdit* box, const QString& text);
    // Rewrites both boxes from the held size in the selected unit, the held
    // numbers as they are in pixels; nothing when no unit is selected.
    void RewriteBoxes();
    // Selects a unit or orientation option, running its Click when it was not selected.
    void SelectUnit(int index);
    void SelectOrientation(int index);
    // The selected unit option (0 pixels, 1 inches, 2 millimetres), or -1.
    int SelectedUnit() const;
    void ShowPage(int index);

    QLabel* LabelSize = nullptr;
    QListWidget* PaperList = nullptr;
    QGroupBox* FrameCustom = nullptr;
    QLineEdit* TxtWidth = nullptr;
    QLineEdit* TxtHeight = nullptr;
    QRadioButton* OptionType[3] = {};
    QRadioButton* OptionColor = nullptr;
    QRadioButton* OptionNoUnit = nullptr;
    QButtonGroup* m_UnitGroup = nullptr;
    QGroupBox* FrameOrientation = nullptr;
    QRadioButton* optOrien[2] = {};
    QButtonGroup* m_OrienGroup = nullptr;
    QLabel* imgPrinterOrien = nullptr;
    QPixmap imgPage[2];
    QGroupBox* FrameBackColor = nullptr;
    QToolButton* cmdColor = nullptr;
    platform::Surface* PicColor = nullptr;
    QPushButton* ComOk = nullptr;
    QPushButton* CmdCancel = nullptr;

    int m_PageShown = 0;
};
