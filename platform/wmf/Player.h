#pragma once
// Plays Windows metafiles (plain or with the placeable header) and enhanced
// metafiles through our device context, so that imported pictures and our
// own exports draw with the same pens, brushes, hatches and glyphs as the
// rest of the program.
//
// The files come from outside: every size is checked against its record and
// the file, object tables are bounded, and a malformed or truncated file
// makes play() return false (whatever it drew by then stays drawn).
#include "platform/gdi/DeviceContext.h"

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <optional>

namespace platform::wmf {

enum class MetafileKind { None, Wmf, PlaceableWmf, Emf };

// What the bytes look like from their header alone.
MetafileKind kindOf(const QByteArray& bytes);

// The picture's own size in pixels at 96 per inch: the placeable header's
// bounds, a plain metafile's first window extent, an enhanced metafile's
// frame. Nothing when the bytes are no metafile or give no size.
std::optional<QSize> naturalSize(const QByteArray& bytes);

// Draws the metafile so that its window (its frame, for an enhanced one)
// covers `target`, in device pixels of dc. The context's own state is put
// back afterwards. EMF+ comments are passed over (their drawing comes again
// in plain records); records we do not know are skipped.
// `beyondWork`, when given, is set when the picture stopped because it drew
// more than a picture may (well formed, but beyond our limit).
bool play(const QByteArray& bytes, gdi::DeviceContext& dc, const QRect& target, bool* beyondWork = nullptr);

// Lets the picture loaders open metafiles through this player.
void installVectorCodec();

}
