#pragma once
// The colour strip: a row of colour cells over a scroll bar, with a button
// at its right end that opens the palette dialog. Pressing a button on a
// cell picks its colour (cell 0 stands for no colour, -1); moving over a cell
// reports the colour under the pointer. The strip reads its palette file
// again at every layout and scroll step.
#include "platform/ui/PropertyBag.h"

#include <QString>
#include <QWidget>
#include <vector>

class QScrollBar;
class QToolButton;

namespace platform {
class Surface;
}

class ColorPalette : public QWidget {
    Q_OBJECT
public:
    explicit ColorPalette(QWidget* parent = nullptr);
    ~ColorPalette() override;

    // Chooses the palette file (PalFile when it names a file, else the
    // recorded FileNamePalette, else the strip's "Default.pal"), reads it and
    // redraws. On return PalFile holds the chosen path.
    void LoadPalette(QString& PalFile);
    // Draws the colour cells from FirstIndex on, over what is there.
    void FillPalette();

    QString FileNamePalette() const { return fileNamePalette_; }
    void SetFileNamePalette(const QString& value);
    // 0 flat, 1 three-dimensional.
    short Appearance() const { return appearance_; }
    void SetAppearance(short value);

    // Stored design-time properties.
    void InitProperties();
    void ReadProperties(const platform::PropertyBag& bag);
    void WriteProperties(platform::PropertyBag& bag) const;

    // State as the strip keeps it.
    const std::vector<int>& PaletteColors() const { return paletteColors_; }
    short ColorCount() const { return colorCount_; }
    short FirstIndex() const { return firstIndex_; }
    int CellSize() const { return cellSize_; }
    // True once a palette has been read; until then the cells raise nothing.
    bool PaletteLoaded() const { return paletteLoaded_; }

    platform::Surface* PicturePalette() const { return picturePalette_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    QToolButton* CommandOpen() const { return commandOpen_; }

signals:
    void Click();
    void DblClick();
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    void ColorSelected(short& Button, int& cm_Color);
    void ColorOver(int& cm_Color);
    // A stored property changed; the host saves its copy.
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutStrip();
    void onScroll(int value);
    void onMouseDown(short Button, short Shift, float X, float Y);
    void onMouseMove(short Button, short Shift, float X, float Y);
    void onMouseUp(short Button, short Shift, float X, float Y);
    void onOpen();
    // The palette index under X: -1 for cell 0, nothing past the palette.
    bool indexAt(float X, int& index) const;

    platform::Surface* picturePalette_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    QToolButton* commandOpen_ = nullptr;

    std::vector<int> paletteColors_;
    short colorCount_ = 0;
    short firstIndex_ = 0;
    int cellSize_ = 18;
    bool paletteLoaded_ = false;
    bool loading_ = false;
    QString fileNamePalette_;
    short appearance_ = 1;
};
