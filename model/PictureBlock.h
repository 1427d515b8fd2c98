#pragma once
// The embedded picture of a picture shape's record: the picture saved as a
// Windows bitmap file and written as Base64 text (standard alphabet, "="
// padding, CR LF after every 72 characters). Both directions work in memory:
// no work file is written or read.
//
// A block read or written is held (Held) in the least memory that gives its
// text back character for character: as nothing but the picture when the
// text is what encoding the picture writes, else as the file's bytes when
// the text is their plain Base64, else as the text in one byte a character.
// A block whose picture cannot be decoded within a limit (beyond the memory
// the machine has for pictures) is held as it was read, without a picture:
// its shape shows a placeholder and writes the block back unchanged. The
// pictures of one reading of record text share a budget of pixels.
#include "platform/gdi/Picture.h"
#include "platform/sys/Pages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QSize>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace PictureBlock {

// The Base64 text of the picture as a 24-bit Windows bitmap file; "" when
// there is no picture.
QString Encode(const platform::gdi::Picture& picture);

// The picture a block holds, at its own size on white. A text that is not
// Base64 raises 0x80040000 ("MyDecode"); bytes that no image reader accepts
// raise 999 ("GDI+ Module", "Error loading picture"); a picture beyond the
// limit of one picture raises 7 ("GDI+ Module", words that say which limit).
// Line breaks and blanks inside the text are passed over. The picture is a
// reading of its own: it draws on no budget.
platform::gdi::Picture Decode(QStringView text);

// The block's characters as Encode lays them out: blanks and line breaks
// taken out, and CR LF after every 72 characters. Any other character that
// is no Base64 letter and no "=" becomes "A", which decodes the same. A
// block read back from a record whose line breaks became blanks is compared
// with a written one so, and written again so.
QString Layout(QStringView text);

// The bytes of a Windows bitmap file of the picture (24 bits per pixel).
QByteArray BmpBytes(const platform::gdi::Picture& picture);

// Why a held block has no picture.
enum class Unshown {
    No,      // it has one
    Picture, // the picture alone is beyond what may be decoded here
    Reading, // the pictures of its reading together took what may be decoded
    Work,    // a metafile that draws more than a picture may
};

// A block as a picture shape holds it: its text, and its picture unless it
// is a placeholder. Never changes once made; shared by the shapes, record
// texts and undo snapshots that hold it.
class Held {
public:
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // The picture, null for a placeholder. Where the pixels of the picture
    // the block was made for have changed since (drawn into), a picture of
    // the pixels the block was made from.
    platform::gdi::Picture Picture() const;
    bool IsPlaceholder() const { return m_why != Unshown::No; }
    Unshown Why() const { return m_why; }
    // The picture's size; for a placeholder the size its file gives, invalid
    // where none could be told.
    QSize Size() const { return m_size; }
    // The pixels (QImage::cacheKey) of the picture it was made for; 0 for a
    // placeholder.
    qint64 PixelsKey() const { return m_key; }

    // The text, laid out as Encode lays it out, handed to `sink` a piece at a
    // time, so that a large block is never held whole as text.
    void WriteText(const std::function<void(QLatin1StringView)>& sink) const;
    // The whole text.
    QString Text() const;
    // Its length in characters.
    qsizetype TextSize() const { return m_textSize; }
    // Whether its text is `text` laid out.
    bool SameText(QStringView text) const;

    // The memory it holds of its own: the text or bytes kept, or the
    // picture's pixels where it is kept as the picture.
    qint64 Bytes() const;

    // The piece of record text that stands for the block (RecordText): a
    // short text of its own, found again by FindMark.
    const QString& Mark() const { return m_mark; }

    // How it is held, for tests and benchmarks.
    enum class Form { Picture, FileBytes, Text };
    Form HeldAs() const { return m_form; }

private:
    Held();
    friend struct Making;
    Form m_form = Form::Text;
    Unshown m_why = Unshown::No;
    QImage m_image;                     // Form::Picture: the pixels the text is made from
    platform::gdi::Picture m_picture;   // what a shape shows; null for a placeholder
    qint64 m_key = 0;
    QByteArray m_data;                  // FileBytes: the file; Text: the laid-out text
    QSize m_size;
    qsizetype m_textSize = 0;
    quint64 m_id = 0;
    QString m_mark;
};
using HeldPtr = std::shared_ptr<const Held>;

// The block of a picture as Encode writes it, held as the picture itself:
// its text is made only when it is written. Null for no picture.
HeldPtr HoldPicture(const platform::gdi::Picture& picture);

// The block a piece of record text stands for (its Mark, or a copy of it);
// null for any other text.
HeldPtr FindMark(const QString& piece);

// The most pixels the pictures of one reading of record text (a drawing
// opened, a text pasted or inserted, an undo step restored) decode to
// together: what the memory for pictures allows at 4 bytes a pixel
// (platform::sys::pictureMemoryBytes).
std::int64_t DefaultReadingPixels();

// One reading of record text. While one is open on the thread, the blocks
// read (ReadBlock) draw their decoded pixels from its budget, and blocks of
// the same text share one Held, decoded and counted once. An inner reading
// joins the outermost one, whose budget counts.
class Reading {
public:
    Reading();
    explicit Reading(std::int64_t pixels);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // What is left of the budget that counts.
    std::int64_t PixelsLeft() const;

    // What the placeholders made so far in the reading that counts tell the
    // user, once: "" when there are none, or they were told already.
    static QString TakeUnshownMessage();

    // What the outermost reading keeps while it is open.
    struct State;

private:
    std::unique_ptr<State> m_state; // none when joining an outer reading
};

// Reads a block, within the budget of the open reading (a reading of its
// own when none is open). A picture beyond what may be decoded, or beyond
// what is left of the budget, gives a placeholder, before its pixels are
// allocated wherever its header gives its size; nothing is taken from the
// budget then. A text that is not Base64 raises 0x80040000 ("MyDecode"),
// bytes that no reader accepts 999 ("GDI+ Module", "Error loading picture").
HeldPtr ReadBlock(QStringView text);

// Blocks cut out of a drawing's text as its file is read
// (DrawingFile::Read), so that the text holds nothing large: each stands in
// the text as a mark that no file can hold (it carries a number drawn at
// random for this reading), and its characters are held here, one byte
// each, until a path reading the mark as its Image takes them (ReadBlock).
// One open on the thread at a time.
class CutBlocks {
public:
    CutBlocks();
    ~CutBlocks();
    CutBlocks(const CutBlocks&) = delete;
    CutBlocks& operator=(const CutBlocks&) = delete;

    // The mark that stands for a block of these characters (as the file
    // holds them: Base64 letters, line breaks and blanks).
    QString Add(platform::sys::PageBlock chars);
    // Blocks cut so far, and their characters.
    int Count() const { return int(m_cuts.size()); }
    qint64 Bytes() const { return m_bytes; }

    // A mark that went into other text than an Image item (a text shape's
    // words that read like a block): the drawing must be read again, whole.
    struct NotTaken {};
    // Raises NotTaken when a block cut out by the open one was not taken.
    static void CheckAllTaken();

private:
    friend HeldPtr ReadBlock(QStringView text);
    struct Cut {
        std::optional<platform::sys::PageBlock> chars; // until taken
        HeldPtr made;                    // what they gave
        bool taken = false;
    };
    // The block a mark of this one stands for; null for any other text.
    Cut* Find(QStringView text);
    QString m_lead; // "~QuorvelPictureBlock-" and this one's random number
    std::vector<Cut> m_cuts;
    qint64 m_bytes = 0;
    CutBlocks* m_outer = nullptr;
};

// Base64 of the bytes, in lines of 72 characters each followed by CR LF (a
// shorter last line without), handed to `sink` a piece at a time.
void WriteBase64(QByteArrayView bytes, const std::function<void(QLatin1StringView)>& sink);

}
