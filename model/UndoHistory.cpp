#include "model/UndoHistory.h"

#include "model/PictureBlock.h"

#include "platform/rt/RuntimeError.h"
#include "platform/sys/Settings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace {

// What the allocator and the two maps spend on a piece besides its characters.
constexpr qint64 kPieceOverhead = 128;

std::uint64_t mix(std::uint64_t h, std::uint64_t w)
{
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

} // namespace

std::size_t UndoHistory::HashText(const QString& text)
{
    // Four independent lanes of eight bytes: a snapshot hashes the whole
    // drawing's text, so this runs at the speed of the memory. It only finds
    // candidates, which are then compared in full.
    const auto* p = reinterpret_cast<const unsigned char*>(text.constData());
    std::size_t n = std::size_t(text.size()) * sizeof(QChar);
    std::uint64_t a = n ^ 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull, c = 0xA4093822299F31D0ull,
                  d = 0x082EFA98EC4E6C89ull;
    for (; n >= 32; p += 32, n -= 32) {
        std::uint64_t w[4];
        std::memcpy(w, p, 32);
        a = mix(a, w[0]);
        b = mix(b, w[1]);
        c = mix(c, w[2]);
        d = mix(d, w[3]);
    }
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        a = mix(a, w);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    b = mix(b, tail);
    std::uint64_t h = a ^ ((b << 17) | (b >> 47)) ^ ((c << 31) | (c >> 33)) ^ ((d << 47) | (d >> 17));
    h = mix(h, 0x452821E638D01377ull);
    return std::size_t(h);
}

const QString UndoHistory::UndoBudgetKey = QStringLiteral("UndoMegabytes");

qint64 UndoHistory::BudgetFromSettings()
{
    const QString text = platform::sys::Settings::get(QStringLiteral("Main"), UndoBudgetKey).trimmed();
    bool ok = false;
    const qint64 mb = text.toLongLong(&ok);
    const qint64 use = ok && mb >= 1 && mb <= MaxBudgetMegabytes ? mb : DefaultBudgetMegabytes;
    return use * 1024 * 1024;
}

UndoHistory::UndoHistory() = default;

UndoHistory::~UndoHistory()
{
    Clear();
}

QString UndoHistory::Item(int i) const
{
    if (i < 1 || i > Count()) throw platform::RuntimeError(platform::err::Subscript);
    const Snapshot& s = m_snapshots[static_cast<std::size_t>(i - 1)];
    if (s.size() == 1 && !s.front()->block) return s.front()->text;
    qsizetype size = 0;
    for (const Piece* p : s) size += p->block ? p->block->TextSize() : p->text.size();
    QString out;
    out.reserve(size);
    for (const Piece* p : s) {
        if (p->block)
            p->block->WriteText([&out](QLatin1StringView piece) { out += piece; });
        else
            out += p->text;
    }
    return out;
}

RecordText UndoHistory::Pieces(int i) const
{
    if (i < 1 || i > Count()) throw platform::RuntimeError(platform::err::Subscript);
    const Snapshot& s = m_snapshots[static_cast<std::size_t>(i - 1)];
    RecordText out;
    out.Reserve(s.size());
    for (const Piece* p : s) {
        if (p->block)
            out.AppendBlock(p->block);
        else
            out.AppendShared(p->text);
    }
    return out;
}

qint64 UndoHistory::PieceBytes(const Piece& piece)
{
    const qint64 own = piece.block ? piece.block->Bytes() : qint64(piece.text.size()) * qint64(sizeof(QChar));
    return own + qint64(sizeof(Piece)) + kPieceOverhead;
}

qint64 UndoHistory::SnapshotBytes(const Snapshot& snapshot)
{
    return qint64(snapshot.capacity()) * qint64(sizeof(Piece*)) + qint64(sizeof(Snapshot));
}

UndoHistory::Piece* UndoHistory::Intern(const QString& text)
{
    // A piece the history holds already, handed back by its owner unchanged.
    const auto same = m_byData.find(text.constData());
    if (same != m_byData.end() && same->second.text.size() == text.size()) {
        ++same->second.refs;
        return &same->second;
    }
    // A block's mark: held with its block, found again by its address.
    if (PictureBlock::HeldPtr block = PictureBlock::FindMark(text)) {
        Piece& piece = m_byData.emplace(text.constData(), Piece{text, 0, 1, nullptr, std::move(block)}).first->second;
        m_bytes += PieceBytes(piece);
        return &piece;
    }
    const std::size_t hash = HashText(text);
    Piece*& first = m_byHash[hash];
    for (Piece* p = first; p; p = p->nextSameHash) {
        if (p->text == text) {
            ++p->refs;
            return p;
        }
    }
    // A text that looks into a held piece's characters with another length
    // gets characters of its own, so that every piece has its own address;
    // so does one that looks into characters it does not own (from within a
    // held piece, say), which may go before the snapshot does.
    const bool ownsItsCharacters = text.data_ptr().isMutable();
    QString own = same == m_byData.end() && ownsItsCharacters ? text : QString(text.constData(), text.size());
    const QChar* const key = own.constData();
    Piece& piece = m_byData.emplace(key, Piece{std::move(own), hash, 1, first, nullptr}).first->second;
    first = &piece;
    m_bytes += PieceBytes(piece);
    return &piece;
}

void UndoHistory::Release(Piece* piece)
{
    if (--piece->refs > 0) return;
    m_bytes -= PieceBytes(*piece);
    const auto chain = piece->block ? m_byHash.end() : m_byHash.find(piece->hash);
    if (chain != m_byHash.end()) {
        Piece** link = &chain->second;
        while (*link && *link != piece) link = &(*link)->nextSameHash;
        if (*link) *link = piece->nextSameHash;
        if (!chain->second) m_byHash.erase(chain);
    }
    m_byData.erase(piece->text.constData());
}

void UndoHistory::Drop(const Snapshot& snapshot)
{
    m_bytes -= SnapshotBytes(snapshot);
    for (Piece* p : snapshot) Release(p);
}

void UndoHistory::Add(const RecordText& snapshot)
{
    Snapshot s;
    s.reserve(snapshot.Pieces().size());
    if (m_byData.empty()) {
        // The first snapshot of a drawing holds every record: the maps are
        // sized once rather than grown step by step. Neighbours that share
        // their text (equal records) count once.
        std::size_t distinct = 0;
        const QChar* last = nullptr;
        for (const QString& text : snapshot.Pieces()) {
            if (text.constData() != last) ++distinct;
            last = text.constData();
        }
        m_byData.reserve(distinct);
        m_byHash.reserve(distinct);
    }
    for (const QString& text : snapshot.Pieces()) {
        if (!text.isEmpty()) s.push_back(Intern(text));
    }
    m_latestBlockBytes = 0;
    std::unordered_set<const Piece*> counted;
    for (const Piece* p : s)
        if (p->block && counted.insert(p).second) m_latestBlockBytes += p->block->Bytes();
    m_bytes += SnapshotBytes(s);
    m_snapshots.push_back(std::move(s));
}

void UndoHistory::RemoveFirst(int n)
{
    const auto count = static_cast<std::ptrdiff_t>(std::clamp(n, 0, Count()));
    for (std::ptrdiff_t i = 0; i < count; ++i) Drop(m_snapshots[static_cast<std::size_t>(i)]);
    m_snapshots.erase(m_snapshots.begin(), m_snapshots.begin() + count);
}

void UndoHistory::Truncate(int n)
{
    const int keep = std::max(n, 0);
    while (Count() > keep) {
        Drop(m_snapshots.back());
        m_snapshots.pop_back();
    }
}

void UndoHistory::Clear()
{
    Truncate(0);
}
