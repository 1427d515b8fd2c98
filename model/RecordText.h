#pragma once
// Record text held as pieces whose concatenation is the text. A shape's
// record is one piece, and the embedded picture of a picture shape is a piece
// of its own that the shape keeps from one writing to the next: the undo
// history can then hold one copy of every piece that did not change, however
// many snapshots refer to it, and nothing large is copied to take a snapshot.
// A picture's block stands in the pieces as its short mark
// (PictureBlock::Held::Mark), held here with the block: its text is made
// only where the whole text is (Joined, Write).
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

namespace PictureBlock {
class Held;
}

class RecordText {
public:
    RecordText() = default;
    // One piece holding the text (none for an empty text).
    explicit RecordText(QString text);
    // A text written only to be joined: everything goes into one piece,
    // shared pieces copied in and breaks ignored, so that a long text is
    // not held in pieces and joined beside them.
    static RecordText Whole();

    // Appended to the last piece, or the start of a new one after Break or a
    // shared piece.
    void Append(QStringView text);
    void Append(QLatin1StringView text);
    void Append(const QString& text) { Append(QStringView(text)); }
    void Append(QChar c) { Append(QStringView(&c, 1)); }
    // The text as a piece of its own that shares the caller's characters;
    // what comes after it starts a new piece.
    void AppendShared(const QString& piece);
    // A picture's block, as a piece of its own (its mark); what comes after it
    // starts a new piece.
    void AppendBlock(std::shared_ptr<const PictureBlock::Held> block);
    // The other text's pieces: its first joins the last piece here (unless
    // that one is closed), the rest stay pieces of their own.
    void Append(const RecordText& other);
    // The next text starts a new piece.
    void Break()
    {
        if (!m_whole) m_open = false;
    }

    // The piece that takes appended text (a new one after Break or a shared
    // piece), for writers that append to it directly. The reference is good
    // until the next call that changes this text.
    QString& OpenPiece();

    // Gives back the room that writing reserved and left unused in the
    // pieces from `first` on, unless another text holds their characters
    // too: a snapshot keeps its pieces for long.
    void SqueezeFrom(std::size_t first);
    // Piece i takes the characters of the earlier piece `same` when their
    // texts are equal, so that equal records are held once; false, with
    // nothing changed, when they differ.
    bool ShareEqual(std::size_t i, std::size_t same);

    // Room for `pieces` pieces in all, so that a text of many pieces (a
    // snapshot of a drawing of many shapes) is not moved as it grows.
    void Reserve(std::size_t pieces) { m_pieces.reserve(pieces); }

    // The pieces, a block's as its mark (see PictureBlock::FindMark).
    const std::vector<QString>& Pieces() const { return m_pieces; }
    // The pieces, taken: the text is empty after. The blocks their marks
    // stand for go to `blocks`, when given, which keeps them.
    std::vector<QString> TakePieces(std::vector<std::shared_ptr<const PictureBlock::Held>>* blocks = nullptr);
    // The blocks the pieces hold.
    const std::vector<std::shared_ptr<const PictureBlock::Held>>& Blocks() const { return m_blocks; }
    // Characters in the whole text, a block's counted as its text.
    qsizetype Size() const;
    bool IsEmpty() const { return Size() == 0; }
    // The whole text, each block's text in place of its mark; a text of one
    // piece is handed out without a copy.
    QString Joined() const;
    // The whole text handed to `sink` a piece at a time, a block's text made
    // as it goes: a large block is never held whole as text.
    void Write(const std::function<void(QStringView)>& text, const std::function<void(QLatin1StringView)>& block) const;

private:
    // Appended to a whole text: a block's mark as the block's text.
    void AppendWhole(const QString& piece);
    void AppendBlockText(const PictureBlock::Held& block);

    std::vector<QString> m_pieces;
    // The blocks whose marks stand among the pieces, which they keep.
    std::vector<std::shared_ptr<const PictureBlock::Held>> m_blocks;
    bool m_open = false;        // the last piece takes appended text
    bool m_sharedFirst = false; // the first piece is a shared one: never joined to another
    bool m_whole = false;       // one piece only (Whole)
};
