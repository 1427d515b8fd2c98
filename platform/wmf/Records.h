/*
 * Names the record numbers, option bits, brush styles and header sizes that the metafile players
 * switch on. The fn, brushstyle and eto values and the header sizes are matched against fields
 * read from 16-bit Windows metafiles. The emr values give the enhanced format's record types, each
 * a 32-bit number, together with its header signature and the tag of its comment records. Every
 * value is a compile-time constant, and nothing here holds state.
 */
#pragma once
// Record numbers and constants of the two metafile formats.
#include <cstdint>

namespace platform::wmf {

// Windows metafile record functions (the high byte is the classic parameter
// count hint, the low byte the function).
namespace fn {
// The record walk stops at a record with this function and reports the file whole. A file whose
// bytes end before such a record fails instead.
constexpr std::uint16_t Eof = 0x0000;
constexpr std::uint16_t SaveDC = 0x001E;
constexpr std::uint16_t RealizePalette = 0x0035;
constexpr std::uint16_t SetPalEntries = 0x0037;
constexpr std::uint16_t CreatePalette = 0x00F7;
constexpr std::uint16_t SetBkMode = 0x0102;
// The player reads this record but does not act on it, because the picture's window is mapped onto
// the target whatever the mode.
constexpr std::uint16_t SetMapMode = 0x0103;
constexpr std::uint16_t SetRop2 = 0x0104;
constexpr std::uint16_t SetRelAbs = 0x0105;
constexpr std::uint16_t SetPolyFillMode = 0x0106;
constexpr std::uint16_t SetStretchBltMode = 0x0107;
constexpr std::uint16_t SetTextCharExtra = 0x0108;
// A negative parameter counts back from the last save, and a positive one names a level counted
// from the picture's first save. The player turns both into a SaveStack::restoreBack count.
constexpr std::uint16_t RestoreDC = 0x0127;
constexpr std::uint16_t InvertRegion = 0x012A;
constexpr std::uint16_t PaintRegion = 0x012B;
constexpr std::uint16_t SelectClipRegion = 0x012C;
constexpr std::uint16_t SelectObject = 0x012D;
// The player keeps only the low five bits of this record's value.
constexpr std::uint16_t SetTextAlign = 0x012E;
constexpr std::uint16_t ResizePalette = 0x0139;
constexpr std::uint16_t DibCreatePatternBrush = 0x0142;
constexpr std::uint16_t SetLayout = 0x0149;
// Deleting empties the slot and clears its bit, so the next object created may take that index
// again.
constexpr std::uint16_t DeleteObject = 0x01F0;
constexpr std::uint16_t CreatePatternBrush = 0x01F9;
constexpr std::uint16_t SetBkColor = 0x0201;
constexpr std::uint16_t SetTextColor = 0x0209;
constexpr std::uint16_t SetTextJustification = 0x020A;
// Without a placeable header, the first record with this function gives both the natural size and
// the window that the picture is scaled from.
constexpr std::uint16_t SetWindowOrg = 0x020B;
constexpr std::uint16_t SetWindowExt = 0x020C;
constexpr std::uint16_t SetViewportOrg = 0x020D;
constexpr std::uint16_t SetViewportExt = 0x020E;
constexpr std::uint16_t OffsetWindowOrg = 0x020F;
constexpr std::uint16_t OffsetViewportOrg = 0x0211;
constexpr std::uint16_t LineTo = 0x0213;
constexpr std::uint16_t MoveTo = 0x0214;
constexpr std::uint16_t OffsetClipRgn = 0x0220;
constexpr std::uint16_t FillRegion = 0x0228;
constexpr std::uint16_t SetMapperFlags = 0x0231;
constexpr std::uint16_t SelectPalette = 0x0234;
constexpr std::uint16_t CreatePenIndirect = 0x02FA;
constexpr std::uint16_t CreateFontIndirect = 0x02FB;
constexpr std::uint16_t CreateBrushIndirect = 0x02FC;
constexpr std::uint16_t Polygon = 0x0324;
constexpr std::uint16_t Polyline = 0x0325;
constexpr std::uint16_t ScaleWindowExt = 0x0410;
constexpr std::uint16_t ScaleViewportExt = 0x0412;
constexpr std::uint16_t ExcludeClipRect = 0x0415;
constexpr std::uint16_t IntersectClipRect = 0x0416;
constexpr std::uint16_t Ellipse = 0x0418;
constexpr std::uint16_t FloodFill = 0x0419;
constexpr std::uint16_t Rectangle = 0x041B;
constexpr std::uint16_t SetPixel = 0x041F;
constexpr std::uint16_t FrameRegion = 0x0429;
constexpr std::uint16_t AnimatePalette = 0x0436;
constexpr std::uint16_t TextOut = 0x0521;
constexpr std::uint16_t PolyPolygon = 0x0538;
constexpr std::uint16_t ExtFloodFill = 0x0548;
constexpr std::uint16_t RoundRect = 0x061C;
constexpr std::uint16_t PatBlt = 0x061D;
constexpr std::uint16_t Escape = 0x0626;
constexpr std::uint16_t CreateRegion = 0x06FF;
constexpr std::uint16_t Arc = 0x0817;
constexpr std::uint16_t Pie = 0x081A;
constexpr std::uint16_t Chord = 0x0830;
constexpr std::uint16_t BitBlt = 0x0922;
// The player uses the high byte, 9. A record of exactly 9 + 3 = 12 words carries no bitmap and is
// played as a pattern fill.
constexpr std::uint16_t DibBitBlt = 0x0940;
constexpr std::uint16_t ExtTextOut = 0x0A32;
constexpr std::uint16_t StretchBlt = 0x0B23;
// Likewise the high byte 0x0B gives 11 + 3 = 14 words for the form of this record without a
// bitmap.
constexpr std::uint16_t DibStretchBlt = 0x0B41;
constexpr std::uint16_t SetDibToDev = 0x0D33;
constexpr std::uint16_t StretchDib = 0x0F43;
}

// Brush styles in the records.
namespace brushstyle {
// In a brush record, any style other than Null or Hatched becomes a solid brush in the record's
// colour.
constexpr int Solid = 0;
constexpr int Null = 1;
constexpr int Hatched = 2;
// In a DIB pattern brush record, this style makes the player decode the bitmap with usage 0 and
// keep a 1-bit image as it is, so it paints in the text and background colours.
constexpr int Pattern = 3;
constexpr int DibPattern = 5;
constexpr int DibPatternPt = 6;
}

// Text-output options.
namespace eto {
// Opaque and Clipped each put a rectangle of four 16-bit values after the options, which moves the
// string from byte 8 to byte 16. Only Opaque paints that rectangle, in the background colour.
constexpr int Opaque = 0x0002;
constexpr int Clipped = 0x0004;
constexpr int GlyphIndex = 0x0010;
constexpr int Pdy = 0x2000; // advances come in pairs, across and down
}

// The key of the placeable header that some programs put in front.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
// A placeable file carries its bounds in bytes 6 to 13 and its units per inch at byte 14. The
// metafile header then begins this many bytes in.
constexpr int kPlaceableHeaderBytes = 22;
// Nine 16-bit words is the only header size readLayout accepts, and the records begin right after
// the header.
constexpr int kMetaHeaderBytes = 18;

// Enhanced metafile record types.
namespace emr {
constexpr std::uint32_t Header = 1;
constexpr std::uint32_t PolyBezier = 2;
constexpr std::uint32_t Polygon = 3;
constexpr std::uint32_t Polyline = 4;
constexpr std::uint32_t PolyBezierTo = 5;
constexpr std::uint32_t PolylineTo = 6;
constexpr std::uint32_t PolyPolyline = 7;
constexpr std::uint32_t PolyPolygon = 8;
constexpr std::uint32_t SetWindowExtEx = 9;
constexpr std::uint32_t SetWindowOrgEx = 10;
constexpr std::uint32_t SetViewportExtEx = 11;
constexpr std::uint32_t SetViewportOrgEx = 12;
constexpr std::uint32_t SetBrushOrgEx = 13;
constexpr std::uint32_t Eof = 14;
constexpr std::uint32_t SetPixelV = 15;
constexpr std::uint32_t SetMapMode = 17;
constexpr std::uint32_t SetBkMode = 18;
constexpr std::uint32_t SetPolyFillMode = 19;
constexpr std::uint32_t SetRop2 = 20;
constexpr std::uint32_t SetStretchBltMode = 21;
constexpr std::uint32_t SetTextAlign = 22;
constexpr std::uint32_t SetTextColor = 24;
constexpr std::uint32_t SetBkColor = 25;
constexpr std::uint32_t MoveToEx = 27;
constexpr std::uint32_t ScaleViewportExtEx = 31;
constexpr std::uint32_t ScaleWindowExtEx = 32;
constexpr std::uint32_t SaveDC = 33;
constexpr std::uint32_t RestoreDC = 34;
constexpr std::uint32_t SetWorldTransform = 35;
constexpr std::uint32_t ModifyWorldTransform = 36;
constexpr std::uint32_t SelectObject = 37;
constexpr std::uint32_t CreatePen = 38;
constexpr std::uint32_t CreateBrushIndirect = 39;
constexpr std::uint32_t DeleteObject = 40;
constexpr std::uint32_t Ellipse = 42;
constexpr std::uint32_t Rectangle = 43;
constexpr std::uint32_t RoundRect = 44;
constexpr std::uint32_t Arc = 45;
constexpr std::uint32_t Chord = 46;
constexpr std::uint32_t Pie = 47;
constexpr std::uint32_t LineTo = 54;
constexpr std::uint32_t ArcTo = 55;
constexpr std::uint32_t PolyDraw = 56;
constexpr std::uint32_t SetArcDirection = 57;
constexpr std::uint32_t SetMiterLimit = 58;
constexpr std::uint32_t BeginPath = 59;
constexpr std::uint32_t EndPath = 60;
constexpr std::uint32_t CloseFigure = 61;
constexpr std::uint32_t FillPath = 62;
constexpr std::uint32_t StrokeAndFillPath = 63;
constexpr std::uint32_t StrokePath = 64;
constexpr std::uint32_t FlattenPath = 65;
constexpr std::uint32_t WidenPath = 66;
constexpr std::uint32_t SelectClipPath = 67;
constexpr std::uint32_t AbortPath = 68;
constexpr std::uint32_t GdiComment = 70;
constexpr std::uint32_t BitBlt = 76;
constexpr std::uint32_t StretchBlt = 77;
constexpr std::uint32_t SetDiBitsToDevice = 80;
constexpr std::uint32_t StretchDiBits = 81;
constexpr std::uint32_t ExtCreateFontIndirectW = 82;
constexpr std::uint32_t ExtTextOutA = 83;
constexpr std::uint32_t ExtTextOutW = 84;
constexpr std::uint32_t PolyBezier16 = 85;
constexpr std::uint32_t Polygon16 = 86;
constexpr std::uint32_t Polyline16 = 87;
constexpr std::uint32_t PolyBezierTo16 = 88;
constexpr std::uint32_t PolylineTo16 = 89;
constexpr std::uint32_t PolyPolyline16 = 90;
constexpr std::uint32_t PolyPolygon16 = 91;
constexpr std::uint32_t PolyDraw16 = 92;
constexpr std::uint32_t CreateMonoBrush = 93;
constexpr std::uint32_t CreateDibPatternBrushPt = 94;
constexpr std::uint32_t ExtCreatePen = 95;
constexpr std::uint32_t AlphaBlend = 114;
constexpr std::uint32_t GradientFill = 118;

constexpr std::uint32_t kSignature = 0x464D4520u; // " EMF"
constexpr std::uint32_t kEmfPlusComment = 0x2B464D45u; // "EMF+"
}

}
