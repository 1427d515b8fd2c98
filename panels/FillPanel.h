#pragma once
// The fill panel: the user chooses a solid colour or hatch, an 8x8 pattern
// bitmap, one of twelve gradients or an image file, and a blend level. Four
// pages chosen by option buttons along the top, each with an "Apply" that
// sets the panel's properties and raises Apply or ApplyImage; the host fills
// the selected shapes. The panel never touches shapes itself.
#include "platform/ui/PropertyBag.h"

#include "platform/gdi/Picture.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <array>

class FileListBox;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace platform {
class Surface;
}

class FillPanel : public QWidget {
    Q_OBJECT
public:
    explicit FillPanel(QWidget* parent = nullptr);

    // Tiles ImageSource's picture over Obj from the top-left corner, one tile
    // per ImageSource's outer size, Obj's drawing kept.
    void TileIt(platform::Surface& Obj, platform::Surface& ImageSource);

    int Color1() const { return m_Color1; }
    void SetColor1(int colour);
    int Color2() const { return m_Color2; }
    void SetColor2(int colour);
    // 0 solid, 1 none, 2-7 hatches, 8 pattern, 9 gradient, 10 picture.
    short FillStyle() const { return m_FillStyle; }
    void SetFillStyle(short style);
    // The pattern's file name with its ".bmp", or the image file's path.
    QString NamePattern() const { return m_NamePattern; }
    void SetNamePattern(const QString& name);
    // The tiled pattern preview.
    platform::gdi::Picture Image() const;
    // 1 colour or hatch, 2 pattern, 3 gradient, 4 image.
    short TypeFill() const { return m_TypeFill; }
    void SetTypeFill(short kind);
    int BackColor() const;
    void SetBackColor(int colour);
    // 0 to 11, the gradient list's entries.
    short TypeGradient() const { return m_TypeGradient; }
    void SetTypeGradient(short kind);
    // Raises Apply with the current values.
    void mRaiseEvent();
    void DrawGradient();
    // 0 to 254; anything else is taken as 254.
    short Blend() const { return m_Blend; }
    void SetBlend(short blend);
    // The image page's loaded image at its own size.
    platform::gdi::Picture PicImage() const;

    // A new instance on a container: the fields' defaults, nothing shown changes.
    void InitProperties();
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;

    static constexpr int kDefaultBackColor = int(0x8000000F);
    // The folder of the pattern bitmaps, inside the program's folder.
    static QString PatternFolder();
    // Writes the program's standard 8x8 pattern bitmaps into the folder;
    // returns how many were written.
    static int WriteStandardPatterns(const QString& folder);

    // The current pattern: pixels by column and row, and its distinct colours
    // in scan order at positions 1 to N (position 0 holds none).
    std::array<std::array<int, 8>, 8> PatternPixels{};
    QList<int> PatternColors{0};
    int PatternColorCount() const { return int(PatternColors.size()) - 1; }

    // The visible page, 1 to 4.
    int VisiblePage() const;

signals:
    void Apply(short& nTypeFill, short& nFillStyle, int& nColor1, int& nColor2, QString& nPattern,
               short& nTypeGradient, short& mBlend);
    void ApplyImage(short& nTypeFill, short& nFillStyle, QString& nPattern, platform::gdi::Picture& nPicture,
                    short& mBlend);
    // The stored property of this name changed; the host saves its copy.
    void PropertyChanged(const QString& PropertyName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildPatternPage();
    void LayOutPages();
    void OpenPatternFolder();
    void BuildFillLists();
    void ShowPage(int kind);

    // Colour and hatch page.
    void CommandFill_Click();
    // Gradient page.
    void GradientList_Click(int index);
    void CommandGrd_Click(int which);
    void CommandGrdApply_Click();
    // Image page; false when the file could not be loaded.
    void CommandPicture_Click();
    bool LoadFillImage(const QString& path);
    void CommandImageApply_Click();
    // Blend slider.
    void BlendBar_Change(int value);

    // Pattern page (FillPatterns.cpp).
    void FillPatternList();
    void PatternList_Click(int index);
    void ScanPatternColors();
    void ReplacePatternColor(int oldColour, int newColour);
    void CommandColor_Click(int which);
    void CommandPattern_Click();
    void SelectPatternByName(const QString& name);

    int m_Color1 = 0;
    int m_Color2 = 0;
    short m_FillStyle = 0;
    QString m_NamePattern;
    short m_TypeFill = 1;
    short m_TypeGradient = 0;
    short m_Blend = 0;
    int m_PanelBackColor = kDefaultBackColor;

    QButtonGroup* m_Options = nullptr;
    std::array<QToolButton*, 5> Option{};          // 1 to 4
    std::array<platform::Surface*, 5> Picture{};   // 1 to 4
    QLabel* Labelblend = nullptr;
    QScrollBar* BlendBar = nullptr;
    FileListBox* PatternFiles = nullptr;
    // Colour and hatch page.
    platform::Surface* PicFillColor = nullptr;
    QToolButton* cmdSysColorsFill = nullptr;
    QComboBox* icbFillStyle = nullptr;
    QPushButton* CommandFill = nullptr;
    // Pattern page.
    QComboBox* PatternList = nullptr;
    platform::Surface* PicturePattern = nullptr;
    platform::Surface* PicturePat1 = nullptr;
    platform::Surface* PicturePat2 = nullptr;
    platform::Surface* PatternImage = nullptr;
    // The list entry whose pattern the page shows; -1 when none since the list was filled.
    int m_ShownPattern = -1;
    // Gradient page.
    QComboBox* GradientList = nullptr;
    platform::Surface* PictureGradient = nullptr;
    platform::Surface* PictureGrd1 = nullptr;
    platform::Surface* PictureGrd2 = nullptr;
    QPushButton* CommandGrd = nullptr;
    // Image page.
    QLineEdit* TextFile = nullptr;
    QLabel* ImagePic = nullptr;
    platform::Surface* mPicture = nullptr;
};
