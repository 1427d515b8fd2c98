#pragma once
// The heap while a drawing is opened. An open allocates about its file's
// size several times over in small blocks (shapes, points, the undo
// snapshot's pieces, what the first paint keeps), and on this kind of
// system handing out each fresh small page costs more than filling it. For
// a large file the heap is grown once, up front, by about what the open
// will use, and that room is asked to be backed by large pages; the heap
// keeps the room while the open runs and gives back what went unused when
// it ends. Nothing changes where the allocator or the system cannot do it.
#include <QtGlobal>

namespace canvas {

class OpenHeap {
public:
    // Files smaller than this gain nothing measurable.
    static constexpr qint64 MinFileBytes = qint64(1) << 20;
    // Room asked for per byte of the file, and at most.
    static constexpr qint64 BytesPerFileByte = 8;
    static constexpr qint64 MaxRoom = qint64(4) << 30;

    explicit OpenHeap(qint64 fileBytes);
    ~OpenHeap();
    OpenHeap(const OpenHeap&) = delete;
    OpenHeap& operator=(const OpenHeap&) = delete;

    // Until this is called, large blocks come from the heap too: the file's
    // decoded text, whose pages, once it is let go, serve the snapshot
    // instead of fresh ones. Called once the text is made; from then on a
    // large block the heap has no room for is mapped apart again, as the
    // allocator does by itself.
    void LargeBlocksApart();

    // When the open ends, the pages of every block let go are given back to
    // the system, not only those at the heap's top: an open that let go of
    // large blocks in the middle of the heap (a drawing's pictures' text,
    // read and decoded) would otherwise keep them.
    void GiveBackFreedPagesAtEnd() { m_giveBack = true; }

    // The bytes asked to be backed by large pages (0: none).
    qint64 AdvisedBytes() const { return m_advised; }

private:
    bool m_kept = false;
    bool m_giveBack = false;
    bool m_inHeap = false;
    qint64 m_advised = 0;
};

} // namespace canvas
