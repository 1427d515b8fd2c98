// The fill panel's pattern page: the pattern list, loading a pattern, the
// scan of its colours, recolouring, the tiled preview and the look-up of a
// pattern by file name.
#include "panels/FillPatterns.h"

#include "panels/FillPanel.h"

#include "model/Document.h"
#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"
#include "platform/gdi/Picture.h"
#include "platform/imaging/Imaging.h"
#include "platform/ui/Surface.h"

#include <QComboBox>
#include <QDir>
#include <QSignalBlocker>

// ---- File list -----------------------------------------------------------------

FileListBox::FileListBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PatternFiles"));
    hide();
}

void FileListBox::SetPath(const QString& folder)
{
    m_Path = folder;
    Refresh();
}

void FileListBox::SetPattern(const QString& pattern)
{
    m_Pattern = pattern;
    Refresh();
}

void FileListBox::Refresh()
{
    m_Files.clear();
    m_Index = -1;
    if (m_Path.isEmpty())
        return;
    QDir dir(m_Path);
    if (!dir.exists())
        return;
    // Plain, visible files only, the patterns matched without regard to case.
    m_Files = dir.entryList(m_Pattern.split(u';', Qt::SkipEmptyParts), QDir::Files | QDir::NoDotAndDotDot,
                            QDir::Name | QDir::IgnoreCase);
}

void FileListBox::SetListIndex(int index)
{
    m_Index = index >= 0 && index < m_Files.size() ? index : -1;
}

QString FileListBox::FileName() const
{
    return List(m_Index);
}

QString FileListBox::List(int i) const
{
    return i >= 0 && i < m_Files.size() ? m_Files[i] : QString();
}

// ---- Standard patterns -----------------------------------------------------------

namespace {

struct StandardPattern {
    const char* name;
    unsigned char rows[8]; // top row first; the high bit is the left pixel
};

// Black on white; the first colour a scan meets is the top-left pixel's.
constexpr StandardPattern kStandardPatterns[] = {
    {"bricks.bmp", {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}},
    {"checker.bmp", {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}},
    {"diamonds.bmp", {0x10, 0x28, 0x44, 0x82, 0x44, 0x28, 0x10, 0x00}},
    {"dots.bmp", {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    {"grid.bmp", {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {"weave.bmp", {0x88, 0x54, 0x22, 0x45, 0x88, 0x15, 0x22, 0x51}},
    {"zigzag.bmp", {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18}},
};

}

int FillPanel::WriteStandardPatterns(const QString& folder)
{
    int written = 0;
    for (const StandardPattern& pattern : kStandardPatterns) {
        QImage tile(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, (pattern.rows[y] & (0x80 >> x)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        if (platform::imaging::saveByExtension(tile, QDir(folder).filePath(QString::fromLatin1(pattern.name))))
            ++written;
    }
    return written;
}

// ---- Pattern page ----------------------------------------------------------------

void FillPanel::FillPatternList()
{
    {
        // Filling the list must not load patterns on the way; the first
        // entry is selected (and loaded) once the list is complete.
        const QSignalBlocker quiet(PatternList);
        PatternList->clear();
        for (int i = 0; i < PatternFiles->ListCount(); ++i) {
            PatternFiles->SetListIndex(i);
            PatternList->addItem(PatternFiles->FileName().toLower().remove(QStringLiteral(".bmp")));
        }
        PatternList->setCurrentIndex(-1);
        m_ShownPattern = -1;
    }
    if (PatternList->count() > 0)
        PatternList->setCurrentIndex(0);
}

void FillPanel::PatternList_Click(int index)
{
    if (index < 0)
        return;
    PatternFiles->SetListIndex(index);
    const QString file = QDir(PatternFiles->Path()).filePath(PatternFiles->FileName());
    const platform::imaging::Decoded decoded = platform::imaging::decodeFile(file);
    if (!decoded.image || decoded.image->isNull()) {
        // The page keeps the pattern it showed; the user learns why, and a
        // good picture beyond a limit is not called unreadable.
        QString words = QStringLiteral("The pattern file cannot be read:\r\n") + file;
        const QString limit = decoded.tooLarge     ? platform::imaging::tooLargeReason(decoded.size)
                              : decoded.beyondWork ? platform::imaging::beyondWorkReason()
                                                   : QString();
        if (!limit.isEmpty())
            words = QStringLiteral("The pattern file ") + file + u' ' + limit + u'.';
        platform::Prompter::instance().msgBox(words, platform::mb::OKOnly | platform::mb::Exclamation);
        // The list goes back to the pattern shown, so that Apply sends the
        // pattern the page shows; choosing the file again tells it again.
        const QSignalBlocker quiet(PatternList);
        PatternList->setCurrentIndex(m_ShownPattern);
        PatternFiles->SetListIndex(m_ShownPattern);
        return;
    }
    m_ShownPattern = index;
    PatternImage->SetPicture(platform::gdi::Picture::fromImage(*decoded.image));
    ScanPatternColors();
    TileIt(*PicturePattern, *PatternImage);
}

void FillPanel::ScanPatternColors()
{
    PatternColors = {0};
    PatternImage->SetScaleMode(3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int c = PatternImage->Point(x, y);
            PatternPixels[x][y] = c;
            if (!PatternColors.mid(1).contains(c))
                PatternColors.append(c);
        }
    if (PatternColorCount() >= 1)
        SetColor1(PatternColors[1]);
    if (PatternColorCount() >= 2)
        SetColor2(PatternColors[2]);
}

void FillPanel::ReplacePatternColor(int oldColour, int newColour)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (PatternPixels[x][y] == oldColour) {
                PatternPixels[x][y] = newColour;
                PatternImage->PSet(x, y, newColour);
            }
}

void FillPanel::TileIt(platform::Surface& Obj, platform::Surface& ImageSource)
{
    Obj.SetAutoRedraw(true);
    Obj.Refresh();
    const int tileW = ImageSource.Width();
    const int tileH = ImageSource.Height();
    // A tile of no size would never cover anything.
    if (tileW <= 0 || tileH <= 0)
        return;
    short rows = 0, cols = 0;
    try {
        rows = platform::rt::cint(double(Obj.Height()) / tileH);
        cols = platform::rt::cint(double(Obj.Width()) / tileW);
    } catch (const platform::RuntimeError&) {
        return;
    }
    // The tile's recoloured, cropped pixels become its picture.
    PatternImage->SetPicture(PatternImage->Image());
    const platform::gdi::Picture tile = ImageSource.Picture();
    if (tile.isNull())
        return;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c)
            Obj.PaintPicture(tile, float(c) * tileW, float(r) * tileH, float(tileW), float(tileH));
}

void FillPanel::CommandColor_Click(int which)
{
    platform::Surface* swatch = which == 1 ? PicturePat1 : PicturePat2;
    const int noted = swatch->BackColor();
    Document::PickBackColor(swatch);
    const int chosen = swatch->BackColor();
    if (chosen == noted)
        return;
    const bool hasColour = PatternColorCount() >= which;
    if (hasColour)
        ReplacePatternColor(PatternColors[which], chosen);
    if (which == 1)
        SetColor1(chosen);
    else
        SetColor2(chosen);
    TileIt(*PicturePattern, *PatternImage);
    if (hasColour)
        PatternColors[which] = which == 1 ? m_Color1 : m_Color2;
}

void FillPanel::CommandPattern_Click()
{
    SetTypeFill(2);
    SetFillStyle(8);
    SetNamePattern(PatternFiles->FileName());
    mRaiseEvent();
}

void FillPanel::SelectPatternByName(const QString& name)
{
    const int noted = PatternList->currentIndex();
    const QString wanted = name.toLower();
    for (int i = 0; i < PatternFiles->ListCount(); ++i) {
        PatternFiles->SetListIndex(i);
        if (PatternFiles->FileName().toLower() == wanted) {
            PatternList->setCurrentIndex(i);
            return;
        }
    }
    PatternFiles->SetListIndex(noted);
}
