/*
 * Routes metafile bytes by their header to the enhanced or plain metafile routines in detail, for
 * kind detection, natural size and playing. play() turns a target with no area into a check: it
 * plays the bytes into an in-memory MetafileDC over a 1×1 rectangle, so the file is still walked
 * and beyondWork still reported. installVectorCodec() puts naturalSize() and play() behind the
 * picture loaders' codec, drawing onto their canvas through a RasterDC.
 */
#include "platform/wmf/Player.h"

#include "platform/gdi/RasterDC.h"
#include "platform/imaging/Imaging.h"
#include "platform/wmf/Formats.h"
#include "platform/wmf/MetafileDC.h"

namespace platform::wmf {

// The enhanced header is tested first; isWmf also reports whether the placeable header is present.
MetafileKind kindOf(const QByteArray& bytes)
{
    if (detail::isEmf(bytes))
        return MetafileKind::Emf;
    bool placeable = false;
    if (detail::isWmf(bytes, &placeable))
        return placeable ? MetafileKind::PlaceableWmf : MetafileKind::Wmf;
    return MetafileKind::None;
}

std::optional<QSize> naturalSize(const QByteArray& bytes)
{
    switch (kindOf(bytes)) {
    case MetafileKind::Emf:
        return detail::emfNaturalSize(bytes);
    case MetafileKind::Wmf:
    case MetafileKind::PlaceableWmf:
        return detail::wmfNaturalSize(bytes);
    case MetafileKind::None:
        break;
    }
    return std::nullopt;
}

bool play(const QByteArray& bytes, gdi::DeviceContext& dc, const QRect& target, bool* beyondWork)
{
    if (beyondWork) *beyondWork = false;
    if (target.width() <= 0 || target.height() <= 0) {
        // Nothing to cover: the picture is only checked, into a recorder.
        MetafileDC sink;
        // Any positive size passes the check above, so this recursion runs once.
        return play(bytes, sink, QRect(0, 0, 1, 1), beyondWork);
    }
    switch (kindOf(bytes)) {
    case MetafileKind::Emf:
        return detail::playEmf(bytes, dc, target, beyondWork);
    case MetafileKind::Wmf:
    case MetafileKind::PlaceableWmf:
        return detail::playWmf(bytes, dc, target, beyondWork);
    case MetafileKind::None:
        break;
    }
    return false;
}

void installVectorCodec()
{
    imaging::VectorCodec codec;
    codec.naturalSize = [](const QByteArray& bytes) { return naturalSize(bytes); };
    codec.render = [](const QByteArray& bytes, QImage& canvas, const QRect& target) {
        gdi::RasterDC dc(&canvas);
        bool beyondWork = false;
        if (play(bytes, dc, target, &beyondWork)) return imaging::VectorCodec::Played::Whole;
        // A failed play counts as BeyondWork only when the player flagged its limit; any other
        // failure is Malformed.
        return beyondWork ? imaging::VectorCodec::Played::BeyondWork : imaging::VectorCodec::Played::Malformed;
    };
    imaging::setVectorCodec(std::move(codec));
}

}
