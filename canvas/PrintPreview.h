#pragma once
// The print preview: a sheet of paper with unit ticks along two edges and the
// page picture on it. The user picks the paper, the orientation and a scale,
// drags the picture into place, and prints it where the preview shows it.
#include "platform/gdi/Picture.h"

#include <QDialog>
#include <QLine>
#include <array>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace platform {
class Surface;
}

// A device-independent bitmap header (BITMAPINFOHEADER's fields).
struct PrintPixelHeader {
    int biSize = 0;
    int biWidth = 0;
    int biHeight = 0;
    short biPlanes = 0;
    short biBitCount = 0;
    int biCompression = 0;
    int biSizeImage = 0;
    int biXPelsPerMeter = 0;
    int biYPelsPerMeter = 0;
    int biClrUsed = 0;
    int biClrImportant = 0;
};

class PrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreview(QWidget* parent = nullptr);
    ~PrintPreview() override;

    // Shows the preview of cPic modally and prints on "Print" when the print
    // dialog is confirmed. True when the preview was left with "Exit".
    bool ShowForm(const platform::gdi::Picture& cPic);

    // The setting-up half of ShowForm (without the modal loop and printing),
    // and the printing half; ShowForm runs both around exec().
    void prepare(const platform::gdi::Picture& cPic);
    void printAfterPreview();
    void release();

    // State the preview shows.
    int PictureWidth() const { return PictureWidth_; }
    int PictureHeight() const { return PictureHeight_; }
    const PrintPixelHeader& PixelHeader() const { return PixelHeader_; }
    const std::vector<unsigned char>& PixelData() const { return PixelData_; }
    short PaperIndex() const { return PaperIndex_; }
    int PaperWidthMM() const { return PaperWidthMM_; }
    int PaperHeightMM() const { return PaperHeightMM_; }
    float PixelsPerUnitX() const { return PixelsPerUnitX_; }
    float PixelsPerUnitY() const { return PixelsPerUnitY_; }
    int ScalePercent() const { return ScalePercent_; }
    float ScaleFactor() const { return ScaleFactor_; }
    bool Ready() const { return Ready_; }
    bool Dragging() const { return Dragging_; }
    bool Cancelled() const { return Cancelled_; }
    // The ticks beside the sheet, in window coordinates.
    const std::vector<QLine>& rulerTicks() const { return ticks_; }

    // Handlers of the controls.
    void optOrient_Click(int index);
    void optPaperSize_Click(int index);
    void scrPercent_Change();
    void cmdPrint_Click();
    void cmdExit_Click();
    void pic_MouseDown(short button, short shift, float x, float y);
    void pic_MouseMove(short button, short shift, float x, float y);
    void pic_MouseUp(short button, short shift, float x, float y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    void GrabBits();
    void StretchToBox(platform::Surface& box);
    void DrawPaperRulers();
    void PrintPlaced();
    void layoutCurrentOrientation();
    void tellScaleTooBig();

    int PictureWidth_ = 0;
    int PictureHeight_ = 0;
    PrintPixelHeader PixelHeader_;
    std::vector<unsigned char> PixelData_;
    short PaperIndex_ = 0;
    int PaperWidthMM_ = 210;
    int PaperHeightMM_ = 297;
    float PixelsPerUnitX_ = 0;
    float PixelsPerUnitY_ = 0;
    int ScalePercent_ = 100;
    float ScaleFactor_ = 1;
    bool Ready_ = false;
    bool Dragging_ = false;
    int DragX_ = 0;
    int DragY_ = 0;
    bool Cancelled_ = false;
    bool TooBigPending_ = false; // the refusal's message waits for the event that caused it to end
    platform::gdi::Picture picture_;
    std::vector<QLine> ticks_;

    QFrame* PaperShadow = nullptr;
    QFrame* PaperEdge = nullptr;
    platform::Surface* picPaper = nullptr;
    platform::Surface* pic = nullptr;
    platform::Surface* picIN = nullptr;
    QLabel* LabelMoveHint = nullptr;
    QGroupBox* FrameSize = nullptr;
    QLabel* LabWH = nullptr;
    QLabel* LabelScale = nullptr;
    QLabel* LabPercent = nullptr;
    QScrollBar* scrPercent = nullptr;
    QGroupBox* FrameOrientation = nullptr;
    std::array<QRadioButton*, 2> optOrient{};
    QLabel* imgPrinterOrien = nullptr;
    std::array<QPixmap, 2> imgPage;
    QGroupBox* FramePaper = nullptr;
    std::array<QRadioButton*, 2> optPaperSize{};
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdExit = nullptr;
};
