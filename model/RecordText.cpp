/*
 * Builds record text as a list of pieces whose concatenation is the text. m_open tells whether the
 * last piece takes appended text, and a shared piece closes it so later text starts a piece of its
 * own. A Whole text instead copies everything into one piece.
 */
#include "model/RecordText.h"

RecordText::RecordText(QString text)
{
    if (text.isEmpty()) return;
    m_pieces.push_back(std::move(text));
    m_open = true;
}

RecordText RecordText::Whole()
{
    RecordText t;
    t.m_whole = true;
    return t;
}

QString& RecordText::OpenPiece()
{
    // A new piece starts after Break, a shared piece or ShareEqual on the last piece, so
    // characters another text holds are not appended to.
    if (!m_open || m_pieces.empty()) {
        m_pieces.emplace_back();
        m_open = true;
    }
    return m_pieces.back();
}

void RecordText::Append(QStringView text)
{
    if (!text.isEmpty()) OpenPiece() += text;
}

void RecordText::Append(QLatin1StringView text)
{
    if (!text.isEmpty()) OpenPiece() += text;
}

void RecordText::AppendShared(const QString& piece)
{
    if (piece.isEmpty()) return;
    if (m_whole) {
        Append(piece);
        return;
    }
    // Marks the first piece as shared, so appending this text to another keeps that piece whole
    // instead of joining it.
    if (m_pieces.empty()) m_sharedFirst = true;
    m_pieces.push_back(piece);
    m_open = false;
}

void RecordText::Append(const RecordText& other)
{
    const std::vector<QString>& from = other.m_pieces;
    if (from.empty()) return;
    if (m_whole) {
        for (const QString& piece : from) Append(piece);
        return;
    }
    const bool wasEmpty = m_pieces.empty();
    std::size_t i = 0;
    // For example, open "A(" plus the other's unshared "1" and shared S gives "A(1", S.
    if (m_open && !wasEmpty && !other.m_sharedFirst) m_pieces.back() += from[i++];
    for (; i < from.size(); ++i) m_pieces.push_back(from[i]);
    if (wasEmpty) m_sharedFirst = other.m_sharedFirst;
    // Whether the last piece takes more text now follows the other's last piece.
    m_open = other.m_open;
}

void RecordText::SqueezeFrom(std::size_t first)
{
    for (std::size_t i = first; i < m_pieces.size(); ++i) {
        QString& piece = m_pieces[i];
        // A shared piece would be copied to squeeze it.
        if (piece.isDetached() && piece.capacity() - piece.size() > piece.size() / 16 + 16) piece.squeeze();
    }
}

bool RecordText::ShareEqual(std::size_t i, std::size_t same)
{
    if (i >= m_pieces.size() || same >= m_pieces.size() || i == same) return false;
    if (m_pieces[i] != m_pieces[same]) return false;
    m_pieces[i] = m_pieces[same];
    // Appending to it would copy it: what follows starts a piece of its own.
    if (i + 1 == m_pieces.size()) m_open = false;
    return true;
}

qsizetype RecordText::Size() const
{
    qsizetype n = 0;
    for (const QString& p : m_pieces) n += p.size();
    return n;
}

QString RecordText::Joined() const
{
    if (m_pieces.size() == 1) return m_pieces.front();
    QString out;
    out.reserve(Size());
    for (const QString& p : m_pieces) out += p;
    return out;
}

std::vector<QString> RecordText::TakePieces()
{
    std::vector<QString> pieces = std::move(m_pieces);
    // The moved-from vector is cleared to a known empty state; m_whole is kept.
    m_pieces.clear();
    m_open = false;
    m_sharedFirst = false;
    return pieces;
}
