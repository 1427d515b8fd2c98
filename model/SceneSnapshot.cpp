// The drawing's undo snapshots, taken and restored child by child: what the
// last snapshot holds of each child is kept with the drawing, so that a
// snapshot writes only the children that changed, and an undo step reads
// only the records that differ from what the drawing holds.
#include "model/ShapeGroup.h"

#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "model/RecordTokens.h"
#include "model/UndoHistory.h"

#include <QtGlobal>

#include <limits>

namespace {

const QLatin1StringView kOpening("Scene(");
const QLatin1StringView kChildLead("\r\n  ");
const QLatin1StringView kClosing("\r\n  )");

// What a group's reader passes over between items once the text is cleaned:
// blanks, which control characters become.
bool isBlank(char16_t c)
{
    return c == u' ' || (c >= 1 && c <= 31) || c == 127;
}

bool allBlank(QStringView s)
{
    for (QChar c : s)
        if (!isBlank(c.unicode())) return false;
    return true;
}

QStringView trimBlankEnd(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.back().unicode())) s.chop(1);
    return s;
}

// The same characters, not merely equal ones: the history holds every
// distinct text once, so this is equality of text for its pieces.
bool samePiece(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

// Appends a piece as the group's reader sees it: control characters become
// blanks.
void appendCleaned(QString& out, const QString& piece)
{
    const qsizetype from = out.size();
    out += piece;
    QChar* d = out.data() + from;
    for (qsizetype i = 0, n = piece.size(); i < n; ++i)
        if (isBlank(d[i].unicode())) d[i] = u' ';
}

// The pieces [first, last] that hold one item of a group, or a run of blanks.
struct Extent {
    bool ok = false;
    bool blank = false;
    std::size_t last = 0;
};

// Where the item that starts at piece `first` ends, when the pieces from
// there on read as exactly one item: blanks and a name without parentheses,
// its "(", and the ")" that closes it with nothing but blanks after it in
// its piece, all before piece `limit`. A piece of nothing but blanks is a
// run of blanks of its own. Pieces for which `plain` says so hold no
// parenthesis and are not looked at.
template <class Plain>
Extent itemExtent(const std::vector<QString>& pieces, std::size_t first, std::size_t limit, Plain plain)
{
    qsizetype depth = 0;
    for (std::size_t j = first; j < limit; ++j) {
        const QStringView piece(pieces[j]);
        qsizetype at = 0;
        if (j == first) {
            while (at < piece.size() && piece[at] != u'(' && piece[at] != u')') ++at;
            if (at == piece.size()) return allBlank(piece) ? Extent{true, true, j} : Extent{};
            if (piece[at] == u')') return {};
            depth = 1;
            ++at;
        } else if (plain(j)) {
            continue;
        }
        const qsizetype close = RecordTokens::FindClosing(piece, at, depth);
        if (close < piece.size()) return allBlank(piece.sliced(close + 1)) ? Extent{true, false, j} : Extent{};
    }
    return {};
}

// Whether piece j stands exactly as the value of an "Image" item: the piece
// before it ends in ") Image (" and the one after it starts with ")", blanks
// apart.
bool standsAsImageValue(const std::vector<QString>& pieces, std::size_t j, std::size_t first, std::size_t last)
{
    if (j <= first || j >= last) return false;
    QStringView before = trimBlankEnd(pieces[j - 1]);
    if (!before.endsWith(u'(')) return false;
    before = trimBlankEnd(before.chopped(1));
    if (!before.endsWith(QLatin1StringView("Image"))) return false;
    before = trimBlankEnd(before.chopped(5));
    if (!before.endsWith(u')')) return false;
    for (QChar c : QStringView(pieces[j + 1])) {
        if (c == u')') return true;
        if (!isBlank(c.unicode())) return false;
    }
    return false;
}

} // namespace

const ShapeGroup::HeldRecord* ShapeGroup::FindHeld(const Shape* child, std::size_t at)
{
    SeldomHeld& seldom = SeldomForSet();
    if (at < seldom.m_Held.size() && seldom.m_Held[at].child == child) return &seldom.m_Held[at];
    // The order changed: looked up by the object from now on.
    if (seldom.m_HeldAt.empty() && !seldom.m_Held.empty()) {
        seldom.m_HeldAt.reserve(seldom.m_Held.size());
        for (std::size_t i = 0; i < seldom.m_Held.size(); ++i) seldom.m_HeldAt.emplace(seldom.m_Held[i].child, i);
    }
    const auto found = seldom.m_HeldAt.find(child);
    return found == seldom.m_HeldAt.end() ? nullptr : &seldom.m_Held[found->second];
}

void ShapeGroup::HoldRead()
{
    SeldomHeld& seldom = SeldomForSet();
    seldom.m_HeldPieces.clear();
    seldom.m_HeldBlocks.clear();
    seldom.m_HeldAt.clear();
    seldom.m_Held.clear();
    seldom.m_Held.reserve(SceneObjects.vector().size());
    for (const ShapePtr& c : SceneObjects) {
        HeldRecord h;
        h.child = c.get();
        h.revision = c->RecordRevision();
        h.asRead = true;
        seldom.m_Held.push_back(h);
    }
}

void ShapeGroup::AddSnapshotTo(UndoHistory& history)
{
    SeldomHeld& seldom = SeldomForSet();
    const std::vector<ShapePtr>& children = SceneObjects.vector();
    struct Written {
        std::size_t first = 0, count = 0; // pieces of `out`
        quint64 revision = 0;
        const HeldRecord* reused = nullptr;
        bool asRead = false;
        bool asBefore = false; // the record of the child before it, not written
    };
    std::vector<Written> written(children.size());
    RecordText out;
    // A piece for the opening, each child and the closing, most of the time.
    out.Reserve(children.size() + 2);
    out.Append(kOpening);
    // A drawing of many equal records (one shape pasted over and over, a
    // file of empty records) holds each text once while the snapshot is
    // taken, not once per child: the last records written of each of a few
    // hundred hashes are compared with the next one.
    constexpr std::size_t kRecentSlots = 256;
    constexpr std::size_t kNoPiece = std::size_t(-1);
    std::vector<std::size_t> recent(kRecentSlots, kNoPiece);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Shape& c = *children[i];
        Written& w = written[i];
        w.revision = c.RecordRevision();
        const HeldRecord* held = FindHeld(&c, i);
        const bool unchanged = held && w.revision != 0 && held->revision == w.revision;
        out.Break();
        w.first = out.Pieces().size();
        if (unchanged && held->count > 0) {
            for (std::size_t k = 0; k < held->count; ++k) out.AppendShared(seldom.m_HeldPieces[held->first + k]);
            w.reused = held;
            w.asRead = held->asRead;
        } else if (i > 0 && written[i - 1].count == 1 && c.WritesSameRecord(*children[i - 1])) {
            // The child writes what the one before it wrote: its piece is
            // shared without writing it (a drawing of one shape pasted over
            // and over, a file of empty records).
            const QString same = out.Pieces()[written[i - 1].first];
            out.AppendShared(same);
            w.asRead = unchanged && held->asRead;
            w.asBefore = true;
        } else {
            out.Append(kChildLead);
            c.AppendSerialization(out);
            w.asRead = unchanged && held->asRead;
            // Compared before the room its writing reserved is given back:
            // an equal record then costs neither a copy nor a squeeze.
            bool shared = false;
            if (out.Pieces().size() == w.first + 1) {
                std::size_t& slot = recent[UndoHistory::HashText(out.Pieces()[w.first]) % kRecentSlots];
                shared = slot != kNoPiece && out.ShareEqual(w.first, slot);
                if (!shared) slot = w.first;
            }
            if (!shared) out.SqueezeFrom(w.first);
        }
        w.count = out.Pieces().size() - w.first;
    }
    out.Break();
    out.Append(kClosing);

#ifndef QT_NO_DEBUG
    // A reused record is the record the child writes: a change that took no
    // new revision would be lost to Undo without a sound.
    // A record shared with the child before is the record the child writes.
    // Only debug builds look: writing every child again is the very work the
    // reuse saves (a snapshot of 10,000 shapes would take several times as
    // long). The tests check each snapshot against the drawing's text in
    // release builds as well.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!written[i].reused && !written[i].asBefore) continue;
        RecordText reusedPieces;
        for (std::size_t k = 0; k < written[i].count; ++k) reusedPieces.AppendShared(out.Pieces()[written[i].first + k]);
        const QString reused = reusedPieces.Joined();
        RecordText fresh;
        fresh.Append(kChildLead);
        children[i]->AppendSerialization(fresh);
        Q_ASSERT_X(reused == fresh.Joined(), "ShapeGroup::AddSnapshotTo",
                   written[i].reused ? "a child's record changed without a new record revision"
                                     : "a child's record differs from the equal one before it");
    }
#endif

    history.Add(out);
    // The history holds the pieces now: only where each was is needed.
    std::vector<bool> emptyPiece(out.Pieces().size());
    for (std::size_t k = 0; k < out.Pieces().size(); ++k) emptyPiece[k] = out.Pieces()[k].isEmpty();
    out = RecordText();

    // From now on the pieces the history holds stand for the children: the
    // next snapshot hands them back by their address, and an undo step finds
    // them among the pieces of a snapshot. The history leaves out empty
    // pieces, so positions are counted without them.
    RecordText held = history.Pieces(history.Count());
    std::vector<std::size_t> heldIndex(emptyPiece.size() + 1);
    std::size_t n = 0;
    for (std::size_t k = 0; k < emptyPiece.size(); ++k) {
        heldIndex[k] = n;
        if (!emptyPiece[k]) ++n;
    }
    heldIndex[emptyPiece.size()] = n;
    if (n != held.Pieces().size()) {
        // Not the snapshot just written: nothing is held.
        seldom.m_HeldPieces.clear();
        seldom.m_HeldBlocks.clear();
        seldom.m_Held.clear();
        seldom.m_HeldAt.clear();
        return;
    }
    std::vector<HeldRecord> records(children.size());
    // A run of children sharing one piece is looked at once.
    const QChar* lastLooked = nullptr;
    bool lastOneItem = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Written& w = written[i];
        HeldRecord& h = records[i];
        h.child = children[i].get();
        h.revision = w.revision;
        h.first = heldIndex[w.first];
        h.count = heldIndex[w.first + w.count] - h.first;
        h.asRead = w.asRead;
        if (w.reused) {
            h.oneItem = w.reused->oneItem;
        } else if (w.asBefore && h.count == 1 && lastLooked == held.Pieces()[h.first].constData()) {
            h.oneItem = lastOneItem;
        } else {
            // Looked at once: a picture's block, which stands as its mark,
            // is Base64 and holds no parenthesis.
            const bool hasBlock = children[i]->HeldPictureBlock() != nullptr;
            const Extent e = itemExtent(held.Pieces(), h.first, h.first + h.count, [&](std::size_t j) {
                return hasBlock && PictureBlock::FindMark(held.Pieces()[j]) != nullptr;
            });
            h.oneItem = h.count > 0 && e.ok && !e.blank && e.last + 1 == h.first + h.count;
            if (h.count == 1 && !hasBlock) {
                lastLooked = held.Pieces()[h.first].constData();
                lastOneItem = h.oneItem;
            } else {
                lastLooked = nullptr;
            }
        }
    }
    // The children's list of what is held goes before the new one is taken.
    seldom.m_Held = std::move(records);
    seldom.m_HeldAt.clear();
    seldom.m_HeldPieces = held.TakePieces(&seldom.m_HeldBlocks);
}

void ShapeGroup::RestoreSnapshot(const UndoHistory& history, int index)
{
    const RecordText snapshot = history.Pieces(index);
    if (RestorePieces(snapshot)) return;
    // Any other text is read whole, as a drawing is opened.
    QString text = snapshot.Joined(), name, value;
    RecordTokens::ParseToken(text, name, value);
    text.clear();
    // A snapshot holds only shapes the drawing held: all of them come back.
    ReadWhole(value, std::numeric_limits<qsizetype>::max());
}

bool ShapeGroup::RestorePieces(const RecordText& snapshot)
{
    const std::vector<QString>& pieces = snapshot.Pieces();
    SeldomHeld& seldom = SeldomForSet();
    const std::size_t n = pieces.size();
    if (n < 2 || pieces.front() != kOpening || pieces.back() != kClosing) return false;
    const std::size_t end = n - 1; // the closing piece

    // ---- The children that may be kept: unchanged since they were read
    // from pieces of their own, which read as one item. Chained by their
    // first piece, in drawing order.
    const std::vector<ShapePtr> now = SceneObjects.vector();
    constexpr std::size_t none = std::size_t(-1);
    std::vector<const HeldRecord*> keepable(now.size(), nullptr);
    std::vector<std::size_t> nextSameFirst(now.size(), none);
    std::unordered_map<const QChar*, std::size_t> byFirstPiece;
    for (std::size_t i = now.size(); i-- > 0;) {
        const HeldRecord* h = FindHeld(now[i].get(), i);
        if (!h || !h->asRead || !h->oneItem || h->count == 0 || h->revision == 0 ||
            now[i]->RecordRevision() != h->revision)
            continue;
        keepable[i] = h;
        // Each chain starts at its first child in drawing order (+1; 0 for none yet).
        std::size_t& head = byFirstPiece[seldom.m_HeldPieces[h->first].constData()];
        nextSameFirst[i] = head != 0 ? head - 1 : none;
        head = i + 1;
    }
    // The pictures' blocks, which the snapshot holds with their pictures.
    const auto heldBlock = [&](std::size_t j) { return PictureBlock::FindMark(pieces[j]); };

    // ---- The items of the snapshot: kept children and records to read.
    struct Item {
        std::size_t kept = none; // index in `now`
        std::size_t first = 0, last = 0;
        bool blank = false;
    };
    std::vector<Item> items;
    items.reserve(now.size() + 1);
    std::vector<bool> used(now.size(), false);
    // Among children of one record, the one where the drawing stood is
    // kept: the child after the one kept last, past as many as were read
    // since (changed in place); else the first one after the one kept last.
    std::size_t nextOld = 0, readSince = 0;
    for (std::size_t k = 1; k < end;) {
        std::size_t kept = none, later = none, any = none;
        const auto chain = byFirstPiece.find(pieces[k].constData());
        for (std::size_t i = chain == byFirstPiece.end() ? none : chain->second - 1; i != none; i = nextSameFirst[i]) {
            const HeldRecord& h = *keepable[i];
            if (used[i] || k + h.count > end) continue;
            bool same = true;
            for (std::size_t t = 0; t < h.count && same; ++t) same = samePiece(pieces[k + t], seldom.m_HeldPieces[h.first + t]);
            if (!same) continue;
            if (i == nextOld + readSince) {
                kept = i;
                break;
            }
            if (i >= nextOld && later == none) later = i;
            if (any == none) any = i;
        }
        if (kept == none) kept = later != none ? later : any;
        if (kept != none) {
            used[kept] = true;
            items.push_back({kept, k, k + keepable[kept]->count - 1, false});
            k += keepable[kept]->count;
            nextOld = kept + 1;
            readSince = 0;
            continue;
        }
        const Extent e = itemExtent(pieces, k, end, [&](std::size_t j) { return heldBlock(j) != nullptr; });
        if (!e.ok) return false;
        items.push_back({none, k, e.last, e.blank});
        if (!e.blank) ++readSince;
        k = e.last + 1;
    }

    // ---- Read as the whole text would be, the same errors in the same
    // order. The snapshot holds only shapes the drawing held: all of them
    // come back, however many there are.
    Reading reading;
    reading.shapesLeft = std::numeric_limits<qsizetype>::max();
    // The pictures of the records read share one budget (an outer reading's,
    // when the caller opened one).
    PictureBlock::Reading pictures;
    ShapeCollection children;
    std::vector<HeldRecord> records;
    records.reserve(items.size());
    PathShape::BlockLender lender;
    const PathShape::RareSharing sharing;
    for (const Item& item : items) {
        if (item.blank) continue;
        if (item.kept != none) {
            const ShapePtr& c = now[item.kept];
            c->SetSelected(false);
            c->SetEditPoint(false);
            children.Add(c);
            HeldRecord h = *keepable[item.kept];
            h.first = item.first;
            records.push_back(h);
            continue;
        }
        QString text;
        qsizetype size = 0;
        for (std::size_t j = item.first; j <= item.last; ++j) size += pieces[j].size();
        text.reserve(size);
        for (std::size_t j = item.first; j <= item.last; ++j) {
            PictureBlock::HeldPtr block = heldBlock(j);
            if (block && standsAsImageValue(pieces, j, item.first, item.last))
                text += lender.Lend(std::move(block));
            else if (block)
                appendCleaned(text, block->Text());
            else
                appendCleaned(text, pieces[j]);
        }
        ShapeGroup read;
        read.ReadRecord(text, 0, false, reading, 0);
        for (const ShapePtr& s : read.SceneObjects) {
            children.Add(s);
            HeldRecord h;
            h.child = s.get();
            h.revision = s->RecordRevision();
            h.first = item.first;
            h.count = item.last - item.first + 1;
            h.asRead = true;
            h.oneItem = true;
            records.push_back(h);
        }
    }

    SceneObjects = std::move(children);
    seldom.m_HeldPieces = pieces;
    seldom.m_HeldBlocks = snapshot.Blocks();
    seldom.m_Held = std::move(records);
    seldom.m_HeldAt.clear();
    KeepReadErrors(reading);
    return true;
}
