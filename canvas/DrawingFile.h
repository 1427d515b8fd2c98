#pragma once
// The ".qrvl" drawing file: a page line with the page's width, height and
// colour, then the root group's record text. Composing and splitting the
// text, and reading and writing the file, are kept apart from the canvas so
// that a file is fully read and checked before anything of the open drawing
// changes.
#include "model/PictureBlock.h"
#include "model/RecordText.h"

#include <QString>
#include <optional>

namespace DrawingFile {

// Largest file the reader takes; anything bigger is refused before it is read.
inline constexpr qint64 MaxFileBytes = qint64(512) * 1024 * 1024;
// Page sizes (pixels) that a file may set: the range a page can sensibly have.
inline constexpr int MinPageSize = 1;
inline constexpr int MaxPageSize = 100000;

// "Page (W(w)  H(h) C(colour))".
QString PageLine(int width, int height, int colour);
// The page line, a line break, the scene record and a final line break.
QString Compose(int width, int height, int colour, const QString& sceneRecord);
// The same from the scene record's pieces, joined straight into the text.
QString Compose(int width, int height, int colour, const RecordText& sceneRecord);

// What a drawing file holds, as far as the page line and the split-off scene
// record go. The shapes themselves are read by the root group.
struct Contents {
    std::optional<int> BackColor;
    std::optional<int> Width;  // only sizes within MinPageSize..MaxPageSize
    std::optional<int> Height;
    QString SceneValue;        // the inner text of the "Scene" record
};

// Splits a drawing file's text. False when the text holds no scene record
// where one must stand (not a drawing file). A page colour that is not a
// number throws platform::RuntimeError (13, or 6 when it overflows); page
// sizes that are not usable are left out. The text is taken: handed over
// (moved), its memory becomes the scene value's without a copy.
bool Parse(QString text, Contents& out);

// The file's text (Windows-1252). Throws platform::RuntimeError: 53 missing,
// 75 unreadable, 7 larger than MaxFileBytes.
QString Read(const QString& path);
// The same, with every picture block of CutFromChars characters or more cut
// out into `cut` (a mark stands in its place), so that the text holds
// nothing large and the blocks one byte a character. A block is the value of
// an item named "Image" that holds nothing but Base64 letters, line breaks
// and blanks. The file may be larger than MaxFileBytes by what the memory
// for pictures holds (platform::sys::pictureMemoryBytes); its text without
// the blocks may not.
QString Read(const QString& path, PictureBlock::CutBlocks& cut);
inline constexpr qsizetype CutFromChars = qsizetype(64) << 10;

// Writes the text (Windows-1252) through a temporary file in the target's
// folder that replaces the target only once it is complete, so a failed
// save leaves the old file as it was. Throws platform::RuntimeError: 76 no
// such folder, 70 permission denied, 75 cannot write there, 61 disk full
// (no room for the file, whatever stopped it growing).
void Write(const QString& path, const QString& text);
// The same for the text Compose makes of the page and the scene record,
// written from the pieces as they are: neither the whole text nor a
// picture's block is made at once.
void Write(const QString& path, int width, int height, int colour, const RecordText& sceneRecord);

}
