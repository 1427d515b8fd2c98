#pragma once
// Record text held as pieces whose concatenation is the text. A shape's
// record is one piece, and the embedded picture of a picture shape is a piece
// of its own that the shape keeps from one writing to the next: the undo
// history can then hold one copy of every piece that did not change, however
// many snapshots refer to it, and nothing large is copied to take a snapshot.
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <vector>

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

    const std::vector<QString>& Pieces() const { return m_pieces; }
    // The pieces, taken: the text is empty after.
    std::vector<QString> TakePieces();
    // Characters in all pieces.
    qsizetype Size() const;
    bool IsEmpty() const { return Size() == 0; }
    // The whole text; a text of one piece is handed out without a copy.
    QString Joined() const;

private:
    std::vector<QString> m_pieces;
    bool m_open = false;        // the last piece takes appended text
    bool m_sharedFirst = false; // the first piece is a shared one: never joined to another
    bool m_whole = false;       // one piece only (Whole)
};
