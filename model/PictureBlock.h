#pragma once
// The embedded picture of a picture shape's record: the picture saved as a
// Windows bitmap file and written as Base64 text (standard alphabet, "="
// padding, CR LF after every 72 characters). Both directions work in memory:
// no work file is written or read. The pictures of one reading of record
// text share a budget of pixels.
#include "platform/gdi/Picture.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace PictureBlock {

// The Base64 text of the picture as a 24-bit Windows bitmap file; "" when
// there is no picture.
QString Encode(const platform::gdi::Picture& picture);

// The picture a block holds, at its own size on white. A text that is not
// Base64 raises 0x80040000 ("MyDecode"); bytes that no image reader accepts,
// or a picture beyond the limit of one picture, raise 999 ("GDI+ Module",
// "Error loading picture"). Line breaks and blanks inside the text are
// passed over. The picture is a reading of its own: it draws on no budget.
platform::gdi::Picture Decode(QStringView text);

// The block's characters as Encode lays them out: blanks and line breaks
// taken out, and CR LF after every 72 characters. Any other character that
// is no Base64 letter and no "=" becomes "A", which decodes the same. A
// block read back from a record whose line breaks became blanks is compared
// with a written one so, and written again so.
QString Layout(QStringView text);

// The bytes of a Windows bitmap file of the picture (24 bits per pixel).
QByteArray BmpBytes(const platform::gdi::Picture& picture);

// The most pixels the pictures of one reading of record text (a drawing
// opened, a text pasted or inserted, an undo step restored) decode to
// together: 64 Mi pixels, 256 MiB at 32 bits, four pictures at the limit of
// one. Pictures beyond it are refused as a picture beyond that limit is.
constexpr std::int64_t kMaxReadingPixels = std::int64_t(1) << 26;

// The budget a reading opens with: kMaxReadingPixels, unless a test set another.
std::int64_t DefaultReadingPixels();
namespace testing {
// Lets a test meet the budget with pictures of a few pixels; 0 puts
// kMaxReadingPixels back.
void SetDefaultReadingPixels(std::int64_t pixels);
}

// One reading of record text. While one is open on the thread, the blocks
// read (ReadBlock) draw their decoded pixels from its budget, and blocks of
// the same text share one picture, decoded and counted once. An inner
// reading joins the outermost one, whose budget counts.
class Reading {
public:
    Reading();
    explicit Reading(std::int64_t pixels);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // What is left of the budget that counts.
    std::int64_t PixelsLeft() const;

    // What the outermost reading keeps while it is open.
    struct State;

private:
    std::unique_ptr<State> m_state; // none when joining an outer reading
};

// A block read from record text: its picture, and its characters as Layout
// gives them, which is what the picture's record writes again.
struct Block {
    platform::gdi::Picture picture;
    QString text;
};

// Reads a block as Decode does, within the budget of the open reading (a
// reading of its own when none is open). A picture beyond what is left
// raises 999 ("GDI+ Module", "Error loading picture") before its pixels are
// allocated wherever its header gives its size; nothing is taken from the
// budget then.
Block ReadBlock(QStringView text);

}
