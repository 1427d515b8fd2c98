#include "model/UndoHistory.h"

#include "platform/rt/RuntimeError.h"
#include "platform/sys/Settings.h"

#include <QHash>
#include <algorithm>

namespace {

// What the allocator and the two maps spend on a piece besides its characters.
constexpr qint64 kPieceOverhead = 128;

} // namespace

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
    if (s.size() == 1) return s.front()->text;
    qsizetype size = 0;
    for (const Piece* p : s) size += p->text.size();
    QString out;
    out.reserve(size);
    for (const Piece* p : s) out += p->text;
    return out;
}

RecordText UndoHistory::Pieces(int i) const
{
    if (i < 1 || i > Count()) throw platform::RuntimeError(platform::err::Subscript);
    RecordText out;
    for (const Piece* p : m_snapshots[static_cast<std::size_t>(i - 1)]) out.AppendShared(p->text);
    return out;
}

qint64 UndoHistory::PieceBytes(const Piece& piece)
{
    return qint64(piece.text.size()) * qint64(sizeof(QChar)) + qint64(sizeof(Piece)) + kPieceOverhead;
}

qint64 UndoHistory::SnapshotBytes(const Snapshot& snapshot)
{
    return qint64(snapshot.capacity()) * qint64(sizeof(Piece*)) + qint64(sizeof(Snapshot));
}

UndoHistory::Piece* UndoHistory::Intern(const QString& text)
{
    // A piece the history holds already, handed back by its owner unchanged.
    const auto same = m_byData.find(text.constData());
    if (same != m_byData.end() && same->second->text.size() == text.size()) {
        ++same->second->refs;
        return same->second.get();
    }
    const std::size_t hash = qHash(QStringView(text));
    const auto [from, to] = m_byHash.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        if (it->second->text == text) {
            ++it->second->refs;
            return it->second;
        }
    }
    auto piece = std::make_unique<Piece>();
    // A text that looks into a held piece's characters with another length
    // gets characters of its own, so that every piece has its own address.
    piece->text = same != m_byData.end() ? QString(text.constData(), text.size()) : text;
    piece->hash = hash;
    piece->refs = 1;
    Piece* const raw = piece.get();
    m_bytes += PieceBytes(*raw);
    m_byHash.emplace(hash, raw);
    m_byData.emplace(raw->text.constData(), std::move(piece));
    return raw;
}

void UndoHistory::Release(Piece* piece)
{
    if (--piece->refs > 0) return;
    m_bytes -= PieceBytes(*piece);
    const auto [from, to] = m_byHash.equal_range(piece->hash);
    for (auto it = from; it != to; ++it) {
        if (it->second == piece) {
            m_byHash.erase(it);
            break;
        }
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
    for (const QString& text : snapshot.Pieces()) {
        if (!text.isEmpty()) s.push_back(Intern(text));
    }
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
