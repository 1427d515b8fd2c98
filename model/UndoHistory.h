#pragma once
// The undo snapshots of a drawing, oldest first and 1-based: each is the
// root's record text, taken in pieces (see RecordText). A piece that several
// snapshots hold (the record of a shape that did not change, an embedded
// picture's block) is kept once, so the history grows with what changed
// between snapshots, not with the drawing. Item gives a snapshot's whole
// text exactly as it was taken.
#include "model/RecordText.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace PictureBlock {
class Held;
}

class UndoHistory {
public:
    // Memory a history may hold before its oldest snapshots go, unless the
    // user set another (section "Main", key UndoBudgetKey, in megabytes).
    static constexpr qint64 DefaultBudgetMegabytes = 512;
    static constexpr qint64 MaxBudgetMegabytes = qint64(1) << 20;
    static const QString UndoBudgetKey;
    // The user's budget in bytes: the setting when it is a whole number of
    // megabytes from 1 to MaxBudgetMegabytes, else the default.
    static qint64 BudgetFromSettings();

    UndoHistory();
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    int Count() const { return static_cast<int>(m_snapshots.size()); }
    bool IsEmpty() const { return m_snapshots.empty(); }
    // The whole text of snapshot i; a position outside 1..Count raises error 9.
    QString Item(int i) const;
    // The pieces of snapshot i as they are held (shared with the history).
    RecordText Pieces(int i) const;

    // Appends a snapshot; its pieces are shared with the snapshots that hold
    // the same text.
    void Add(const RecordText& snapshot);
    void Add(const QString& text) { Add(RecordText(text)); }
    // Drops the first n snapshots (all when there are fewer).
    void RemoveFirst(int n);
    // Keeps the first n snapshots, dropping those after them.
    void Truncate(int n);
    void Clear();

    // The bytes the snapshots hold: every distinct piece once, with its
    // bookkeeping, and each snapshot's list of pieces. A picture's block
    // counts what it holds (its pixels, where it is held as its picture).
    qint64 Bytes() const { return m_bytes; }
    // The bytes of the blocks the last snapshot added holds, each once: the
    // pictures of the drawing as it stands, which it holds whether or not
    // the history does.
    qint64 LatestBlockBytes() const { return m_latestBlockBytes; }
    // A hash of the text that finds candidates for sharing: fast, at the
    // speed of the memory, for texts of any length.
    static std::size_t HashText(const QString& text);
    // Distinct pieces held.
    qsizetype DistinctPieces() const { return static_cast<qsizetype>(m_byData.size()); }
    // The most pixels the pictures of a drawing held when one of the
    // snapshots was taken: what restoring a snapshot may decode.
    qint64 PicturePixels() const { return m_picturePixels; }
    void NotePicturePixels(qint64 pixels) { m_picturePixels = std::max(m_picturePixels, pixels); }
    // The memory the history may hold; SaveUndoState drops the oldest
    // snapshots beyond it.
    qint64 Budget() const { return m_budget; }
    void SetBudget(qint64 bytes) { m_budget = bytes; }

private:
    struct Piece {
        QString text;
        std::size_t hash = 0;
        qsizetype refs = 0;
        Piece* nextSameHash = nullptr; // another piece whose text has the same hash
        // The block a block's mark stands for; such a piece is found by its
        // address only.
        std::shared_ptr<const PictureBlock::Held> block;
    };
    using Snapshot = std::vector<Piece*>;

    Piece* Intern(const QString& text);
    void Release(Piece* piece);
    void Drop(const Snapshot& snapshot);
    static qint64 PieceBytes(const Piece& piece);
    static qint64 SnapshotBytes(const Snapshot& snapshot);

    std::vector<Snapshot> m_snapshots;
    // Every distinct piece by the address of its characters, which is how a
    // piece the history gave out (a shape's kept picture block) is found
    // again without reading it; and by the hash of its text.
    std::unordered_map<const QChar*, Piece> m_byData;
    std::unordered_map<std::size_t, Piece*> m_byHash; // the first of a chain

    qint64 m_bytes = 0;
    qint64 m_latestBlockBytes = 0;
    qint64 m_picturePixels = 0;
    qint64 m_budget = DefaultBudgetMegabytes * 1024 * 1024;
};
