#include "model/PathShape.h"

#include "model/Document.h"
#include "model/PictureBlock.h"
#include "model/RecordTokens.h"
#include "platform/Runtime.h"

#include <algorithm>
#include <bit>
#include <typeinfo>
#include <charconv>
#include <cstring>

using platform::RuntimeError;
using platform::rt::cbool;
using platform::rt::cint;
using platform::rt::clng;
using platform::rt::csng;

namespace {

// The record name that opens a path's record, by kind; none for unused kinds.
QLatin1StringView recordOpening(int typeDraw)
{
    switch (typeDraw) {
    case TypeDraw::Polyline: return QLatin1StringView("Polyline(");
    case TypeDraw::Scribble: return QLatin1StringView("Scribble(");
    case TypeDraw::FreePolygon: return QLatin1StringView("FreePolygon(");
    case TypeDraw::Polygon: return QLatin1StringView("Polygon(");
    case TypeDraw::RectAngle: return QLatin1StringView("RectAngle(");
    case TypeDraw::Ellipse: return QLatin1StringView("Ellipse(");
    case TypeDraw::Text: return QLatin1StringView("Text(");
    // A general path stands on its own in a group: the outer name names the
    // record there, the inner one is the item its shape class reads.
    case TypeDraw::PolyDraw: return QLatin1StringView("PolyDraw(PolyDraw(");
    case TypeDraw::Picture: return QLatin1StringView("Picture(");
    case TypeDraw::TextFrame: return QLatin1StringView("TextFrame(");
    case TypeDraw::Curve: return QLatin1StringView("Curve(");
    case TypeDraw::ClosedScribble: return QLatin1StringView("Scribble(");
    default: return QLatin1StringView();
    }
}

// Nearly every number of a path record is a whole number that a single
// holds exactly: its value is what the long way through the number reader,
// a single and the rounding gives, without a copy of the text.
bool exactWhole(QStringView value, int& n)
{
    return RecordTokens::PlainInteger(value, n) && n >= -(1 << 24) && n <= (1 << 24);
}

// Points a record may declare whatever follows: a few trailing points left at
// the origin, as hand-made records have them.
constexpr int kPointsAlwaysHeld = 16;

// The number of points a record's count stands for. Every point the text
// gives takes at least one item of three characters ("X()"), so a count
// beyond what the rest of the record could hold is held to that before
// anything is allocated; beyond the 16-bit range an old reader took, such a
// count is refused (error 6) as a broken record.
int heldRecordCount(int n, qsizetype restOfRecord)
{
    if (n > 65535 && n > restOfRecord) throw RuntimeError(platform::err::Overflow);
    const qsizetype room = std::max<qsizetype>(kPointsAlwaysHeld, restOfRecord / 3);
    return n > room ? int(room) : n;
}

// Appends the point items "\r\n    X(x) Y(y) P(t)" of points 1..n. Drawings
// are mostly points: they are formatted as Latin-1 bytes in a buffer and
// widened in one go, which keeps writing at the speed of the memory.
void writePointItems(QString& out, const Geometry::PointList& points, const OneBasedArray<unsigned char>& types, int n)
{
    n = std::min({n, points.Count(), types.Count()});
    if (n <= 0) return;
    // The longest item: 8 fixed characters, 11 per coordinate, 3 for the type.
    constexpr qsizetype itemMax = 8 + 4 + 11 + 5 + 11 + 5 + 3 + 1;
    constexpr int pointsPerRun = 1024;
    char buffer[itemMax * pointsPerRun];
    for (int first = 1; first <= n; first += pointsPerRun) {
        const int last = std::min(n, first + pointsPerRun - 1);
        char* p = buffer;
        for (int i = first; i <= last; ++i) {
            const QPoint pt = points(i);
            // Each number gets the room of the longest one.
            std::memcpy(p, "\r\n    X(", 8);
            p = std::to_chars(p + 8, p + 8 + 11, pt.x()).ptr;
            std::memcpy(p, ") Y(", 4);
            p = std::to_chars(p + 4, p + 4 + 11, pt.y()).ptr;
            std::memcpy(p, ") P(", 4);
            p = std::to_chars(p + 4, p + 4 + 3, unsigned(types(i))).ptr;
            *p++ = ')';
        }
        out += QLatin1StringView(buffer, p - buffer);
    }
}


// The items a path's record holds besides the style block, told apart by
// their length and first character before the whole key is compared: a
// record is mostly point items and style items.
enum class RecordItem { X, Y, P, NumPoints, IsClosed, Transformation, Image, Style };

RecordItem recordItem(QStringView key)
{
    const auto is = [key](QLatin1StringView name) { return QLatin1StringView(name) == key; };
    switch (key.size()) {
    case 1:
        switch (key.front().unicode()) {
        case u'X': return RecordItem::X;
        case u'Y': return RecordItem::Y;
        case u'P': return RecordItem::P;
        default: return RecordItem::Style;
        }
    case 5:
        return key.front() == u'I' && is(QLatin1StringView("Image")) ? RecordItem::Image : RecordItem::Style;
    case 8:
        return key.front() == u'I' && is(QLatin1StringView("IsClosed")) ? RecordItem::IsClosed : RecordItem::Style;
    case 9:
        return key.front() == u'N' && is(QLatin1StringView("NumPoints")) ? RecordItem::NumPoints : RecordItem::Style;
    case 14:
        return is(QLatin1StringView("Transformation")) ? RecordItem::Transformation : RecordItem::Style;
    default:
        return RecordItem::Style;
    }
}
} // namespace

PathShape::PathShape()
{
    SetDefaultStyle();
    Geometry::SetIdentity(m_Matrix);
}

void PathShape::SetDefaultStyle()
{
    RecordTokens::SetDefaultStyleOf(*this);
}

// ---------------------------------------------------------------- points

void PathShape::SetNumPoints(int n)
{
    RawPointsChanging();
    if (n > 0) {
        m_Points.ReDimPreserve(n);
        m_Types.ReDimPreserve(n);
        m_NumPoints = n;
    } else {
        m_Points.Erase();
        m_Types.Erase();
        m_NumPoints = 0;
    }
    m_Revision.Renew();
}

float PathShape::X(int i) const
{
    if (i < 1 || i > m_NumPoints) throw RuntimeError(platform::err::InvalidPropertyIndex, QStringLiteral("Draw.X"));
    return static_cast<float>(m_Points(i).x());
}

float PathShape::Y(int i) const
{
    if (i < 1 || i > m_NumPoints) throw RuntimeError(platform::err::InvalidPropertyIndex, QStringLiteral("Draw.Y"));
    return static_cast<float>(m_Points(i).y());
}

void PathShape::SetX(int i, float v)
{
    const int x = clng(static_cast<double>(v));
    if (m_Points(i).x() == x) return;
    RawPointsChanging();
    m_Points(i).setX(x);
    m_Revision.Renew();
}

void PathShape::SetY(int i, float v)
{
    const int y = clng(static_cast<double>(v));
    if (m_Points(i).y() == y) return;
    RawPointsChanging();
    m_Points(i).setY(y);
    m_Revision.Renew();
}

void PathShape::SetTypePoint(int i, short v)
{
    const unsigned char t = platform::rt::toByte(v);
    if (m_Types(i) == t) return;
    m_Types(i) = t;
    m_Revision.Renew();
}

void PathShape::Identity()
{
    Geometry::SetIdentity(m_Matrix);
    m_Revision.Renew();
}

void PathShape::TransformPoints()
{
    if (m_NumPoints == 0) return;
    // Whole coordinates map onto themselves: the raw points serve as they are.
    if (Geometry::IsIdentity(m_Matrix) && m_Points.Count() == m_NumPoints) {
        UseRawTrPoints();
        return;
    }
    // The same points again leave what was made from them standing; every
    // paint asks, and most of the time nothing moved.
    const Geometry::PointList& old = TrPoints();
    if (HasTrPoints() && old.Count() == m_NumPoints) {
        bool same = true;
        if (Geometry::IsIdentity(m_Matrix) && m_Points.Count() >= m_NumPoints) {
            same = std::equal(old.begin(), old.end(), m_Points.begin());
        } else {
            for (int i = 1; i <= m_NumPoints && same; ++i) same = TransformedPoint(i) == old(i);
        }
        if (same) return;
    }
    // Built aside, so an overflowing coordinate leaves the old points in place.
    Geometry::PointList tr = TransformedPoints();
    TrPointsChanging();
    SetOwnTrPoints(std::move(tr));
}

QPoint PathShape::TransformedPoint(int i) const
{
    const double x = m_Points(i).x(), y = m_Points(i).y();
    return QPoint(clng(double(m_Matrix.M11) * x + double(m_Matrix.M12) * y + double(m_Matrix.M13)),
                  clng(double(m_Matrix.M21) * x + double(m_Matrix.M22) * y + double(m_Matrix.M23)));
}

Geometry::PointList PathShape::TransformedPoints() const
{
    Geometry::PointList tr(m_NumPoints);
    for (int i = 1; i <= m_NumPoints; ++i) tr(i) = TransformedPoint(i);
    return tr;
}

void PathShape::EnsureTrPoints()
{
    if (!HasTrPoints()) SetRawTrPoints();
}

void PathShape::UseRawTrPoints()
{
    // Every paint asks: nothing to compare when they are the raw points already.
    if (m_TrPoints.kind == TrPointsHolder::Kind::Raw) return;
    // The same points again leave what was made from them standing.
    if (!HasTrPoints() || m_TrPoints.own != m_Points) TrPointsChanging();
    SetRawTrPoints();
}

// ---------------------------------------------------------------- matrix

void PathShape::ClearTransformation()
{
    Geometry::SetIdentity(m_Matrix);
    UseRawTrPoints();
    m_Revision.Renew();
}

void PathShape::AddTransformation(const Geometry::TransformMatrix& M)
{
    Geometry::TransformMatrix product;
    Geometry::Multiply(product, m_Matrix, M);
    m_Matrix = product;
    m_Revision.Renew();
}

// ---------------------------------------------------------------- bounds

void PathShape::Bound(float& xmin, float& ymin, float& xmax, float& ymax)
{
    if (m_NumPoints <= 0) {
        xmin = ymin = xmax = ymax = 0;
        return;
    }
    // The transformed points as they stand, which may lag behind the raw ones;
    // never computed, they are the raw points, as a drawing would take them.
    const Geometry::PointList& pts = HasTrPoints() ? TrPoints() : m_Points;
    const int n = std::min(m_NumPoints, pts.Count());
    if (n < 1) {
        xmin = ymin = xmax = ymax = 0;
        return;
    }
    const Geometry::PointsBox box = Geometry::BoxOf(pts, n);
    xmin = static_cast<float>(box.x0);
    ymin = static_cast<float>(box.y0);
    xmax = static_cast<float>(box.x1);
    ymax = static_cast<float>(box.y1);
}

void PathShape::StartBound(float& xmin, float& ymin)
{
    if (m_NumPoints <= 0) {
        xmin = ymin = 0;
        return;
    }
    xmin = static_cast<float>(m_Points(1).x());
    ymin = static_cast<float>(m_Points(1).y());
}

// ---------------------------------------------------------------- whole point lists

void PathShape::NewPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint)
{
    const int n = std::max(NumPoints, 0);
    Geometry::PointList pts(n);
    OneBasedArray<unsigned char> types(n);
    for (int i = 1; i <= n; ++i) {
        pts(i) = QPoint(clng(static_cast<double>(X(i))), clng(static_cast<double>(Y(i))));
        types(i) = TPoint(i);
    }
    RawPointsChanging();
    m_Points = std::move(pts);
    m_Types = std::move(types);
    m_NumPoints = n;
    Identity();
}

void PathShape::ReadPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint)
{
    NumPoints = m_NumPoints;
    X.ReDim(m_NumPoints);
    Y.ReDim(m_NumPoints);
    TPoint = m_Types;
    for (int i = 1; i <= m_NumPoints; ++i) {
        X(i) = static_cast<float>(m_Points(i).x());
        Y(i) = static_cast<float>(m_Points(i).y());
    }
}

void PathShape::ReadTrPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint)
{
    TransformPoints();
    NumPoints = m_NumPoints;
    X.ReDim(m_NumPoints);
    Y.ReDim(m_NumPoints);
    TPoint = m_Types;
    const Geometry::PointList& tr = TrPoints();
    for (int i = 1; i <= m_NumPoints && i <= tr.Count(); ++i) {
        X(i) = static_cast<float>(tr(i).x());
        Y(i) = static_cast<float>(tr(i).y());
    }
}

QString PathShape::Info() const
{
    return QStringLiteral("Max Points:") + platform::rt::str(m_NumPoints);
}

// ---------------------------------------------------------------- drawing
// Screen drawing is in PathDraw.cpp, marks and hit testing in PathSelect.cpp,
// metafile output in PathMetafile.cpp.

// ---------------------------------------------------------------- record text

QString PathShape::Serialization() const
{
    RecordText out;
    AppendSerialization(out);
    return out.Joined();
}

void PathShape::AppendSerialization(RecordText& record) const
{
    const QLatin1StringView opening = recordOpening(m_TypeDraw);
    if (opening.isEmpty()) return;

    // Written straight into the piece that takes it: no record is copied
    // again on its way into its group's text.
    QString& out = record.OpenPiece();
    // Room for the record; a long text that records are written into one
    // after another (a whole drawing's) grows by half at least, or every
    // record would move it.
    const qsizetype room = out.size() + 600 + static_cast<qsizetype>(m_NumPoints) * 28;
    if (room > out.capacity()) out.reserve(std::max(room, out.capacity() + out.capacity() / 2));
    out += opening;
    RecordTokens::AppendStyleText(out, *this);
    RecordTokens::AppendMatrixText(out, m_Matrix);
    // The items between the matrix and the points in one go.
    char items[48];
    char* p = items;
    const auto put = [&p](QLatin1StringView text) {
        std::memcpy(p, text.data(), std::size_t(text.size()));
        p += text.size();
    };
    put(QLatin1StringView(" IsClosed("));
    put(IsClosed ? QLatin1StringView("True") : QLatin1StringView("False"));
    put(QLatin1StringView(") NumPoints("));
    p = std::to_chars(p, items + sizeof items, m_NumPoints).ptr;
    *p++ = ')';
    out += QLatin1StringView(items, p - items);
    writePointItems(out, m_Points, m_Types, m_NumPoints);
    // Only a loaded picture is embedded: the file named by Pattern is never
    // read for it, whatever the record that set Pattern came from.
    if (m_TypeDraw == TypeDraw::Picture) {
        const Rare& rare = RareFields();
        const qint64 key = rare.m_Picture.isNull() ? 0 : rare.m_Picture.image().cacheKey();
        if (key != rare.m_ImageBlockKey || (key == 0 && !rare.m_ImageBlock.isNull())) {
            Rare& held = RareForSet();
            held.m_ImageBlock = key ? PictureBlock::Encode(held.m_Picture) : QString();
            held.m_ImageBlockKey = key;
        }
        const QString& block = RareFields().m_ImageBlock;
        if (!block.isEmpty()) {
            out += QLatin1StringView("\r\n Image (\r\n");
            // `out` may not be used after this: the block starts a piece.
            record.AppendShared(block);
            record.Append(QLatin1StringView(" )"));
        }
    }
    record.Append(m_TypeDraw == TypeDraw::PolyDraw ? QLatin1StringView("))") : QLatin1StringView(")"));
}

namespace {

// Equal bits write equal text; -0 and 0, which compare equal, may not.
bool sameBits(float a, float b)
{
    return std::bit_cast<quint32>(a) == std::bit_cast<quint32>(b);
}

} // namespace

bool PathShape::WritesSameRecord(const Shape& other) const
{
    // A class built on the path may write more, or other getters' values.
    if (typeid(*this) != typeid(PathShape) || typeid(other) != typeid(PathShape)) return false;
    return SameRecordFields(static_cast<const PathShape&>(other));
}

bool PathShape::SameRecordFields(const PathShape& o) const
{
    // Cheapest and likeliest to differ first. Every field the record holds
    // is here: the opening and style block, the matrix, IsClosed and the
    // points; CurrentX, CurrentY and AlignText are not kept by a path.
    if (m_TypeDraw != o.m_TypeDraw || m_TypeDraw == TypeDraw::Picture) return false;
    if (m_NumPoints != o.m_NumPoints || IsClosed != o.IsClosed) return false;
    if (m_DrawWidth != o.m_DrawWidth || m_DrawStyle != o.m_DrawStyle || m_ForeColor != o.m_ForeColor ||
        m_FillColor != o.m_FillColor || m_FillColor2 != o.m_FillColor2 || m_FillMode != o.m_FillMode ||
        m_Gradient != o.m_Gradient || m_FillStyle != o.m_FillStyle || m_TypeFill != o.m_TypeFill ||
        m_Shade != o.m_Shade || m_ObjLock != o.m_ObjLock || m_Blend != o.m_Blend || !sameBits(m_angle, o.m_angle))
        return false;
    const float* const a[9] = {&m_Matrix.M11, &m_Matrix.M12, &m_Matrix.M13, &m_Matrix.M21, &m_Matrix.M22,
                               &m_Matrix.M23, &m_Matrix.M31, &m_Matrix.M32, &m_Matrix.M33};
    const float* const b[9] = {&o.m_Matrix.M11, &o.m_Matrix.M12, &o.m_Matrix.M13, &o.m_Matrix.M21, &o.m_Matrix.M22,
                               &o.m_Matrix.M23, &o.m_Matrix.M31, &o.m_Matrix.M32, &o.m_Matrix.M33};
    for (int i = 0; i < 9; ++i)
        if (!sameBits(*a[i], *b[i])) return false;
    if (m_Rare.block || o.m_Rare.block) {
        const Rare& r = RareFields();
        const Rare& q = o.RareFields();
        if (r.m_Charset != q.m_Charset || r.m_Size != q.m_Size || r.m_Weight != q.m_Weight || r.m_Bold != q.m_Bold ||
            r.m_Italic != q.m_Italic || r.m_Strikethrough != q.m_Strikethrough || r.m_Underline != q.m_Underline ||
            r.m_Pattern != q.m_Pattern || r.m_TextDraw != q.m_TextDraw || r.m_Name != q.m_Name)
            return false;
    }
    return m_Points == o.m_Points && m_Types == o.m_Types;
}

void PathShape::TakeHeldBlock(QString& block)
{
    // Small pictures are held cheaply enough; looking them up costs more.
    constexpr qsizetype kLookedUpFrom = 64 * 1024;
    if (!Document::UndoList || block.size() < kLookedUpFrom) return;
    QString held;
    if (Document::UndoList->Find(block, held)) block = held;
}

void PathShape::SetSerialization(const QString& text)
{
    ReadRecord(QStringView(text));
}

void PathShape::ReadRecord(QStringView text)
{
    SetDefaultStyle();
    Geometry::SetIdentity(m_Matrix);

    // Item counters; "X", "Y" and "P" items outside the point range are skipped.
    int cx = 0, cy = 0, cp = 0;
    const auto inRange = [this](int i) { return i >= 1 && i <= m_NumPoints; };

    QStringView rest = text, key, value;
    while (!rest.isEmpty()) {
        RecordTokens::ParseToken(rest, key, value);
        switch (recordItem(key)) {
        case RecordItem::X:
            if (inRange(cx)) {
                int n = 0;
                if (exactWhole(value, n))
                    m_Points(cx).setX(n);
                else
                    SetX(cx, csng(RecordTokens::ReadNumber(value)));
            }
            ++cx;
            break;
        case RecordItem::Y:
            if (inRange(cy)) {
                int n = 0;
                if (exactWhole(value, n))
                    m_Points(cy).setY(n);
                else
                    SetY(cy, csng(RecordTokens::ReadNumber(value)));
            }
            ++cy;
            break;
        case RecordItem::P:
            if (inRange(cp)) {
                int n = 0;
                if (RecordTokens::PlainInteger(value, n) && n >= 0 && n <= 255)
                    SetTypePoint(cp, short(n));
                else
                    SetTypePoint(cp, cint(static_cast<double>(csng(RecordTokens::ReadNumber(value)))));
            }
            ++cp;
            break;
        case RecordItem::NumPoints:
            SetNumPoints(heldRecordCount(clng(RecordTokens::ReadNumber(value)), rest.size()));
            cx = cy = cp = 1;
            break;
        case RecordItem::IsClosed:
            IsClosed = RecordTokens::ReadBoolean(value);
            break;
        case RecordItem::Transformation:
            RecordTokens::ReadMatrixText(value, m_Matrix);
            break;
        case RecordItem::Image:
            // Older writers left an empty block where a picture file could not
            // be read: no picture, and nothing wrong with the shape.
            if (!value.trimmed().isEmpty() && !TakeLentBlock(value)) {
                // The block is kept as it was read, for the picture it gave:
                // a snapshot or a save writes it again without encoding the
                // picture anew.
                PictureBlock::Block block = PictureBlock::ReadBlock(value);
                TakeHeldBlock(block.text);
                Rare& rare = RareForSet();
                rare.m_Picture = std::move(block.picture);
                rare.m_ImageBlock = std::move(block.text);
                rare.m_ImageBlockKey = rare.m_Picture.image().cacheKey();
            }
            break;
        case RecordItem::Style:
            RecordTokens::ReadStyleValue(*this, key, value);
            break;
        }
    }
    m_Revision.Renew();
    const qint64 pixels = PixelsKey();
    if (pixels != RareFields().m_RevisionPixels) RareForSet().m_RevisionPixels = pixels;
    // A drawing's many paths of one pattern or one picture keep one block.
    ShareRareWithLastRead();
}

// ---------------------------------------------------------------- revisions and lent blocks

qint64 PathShape::PixelsKey() const
{
    const platform::Picture& picture = RareFields().m_Picture;
    return m_TypeDraw == TypeDraw::Picture && !picture.isNull() ? picture.image().cacheKey() : 0;
}

const PathShape::Rare& PathShape::RareDefaults()
{
    static const Rare defaults;
    return defaults;
}

PathShape::Rare& PathShape::RareForSet() const
{
    if (!m_Rare.block)
        m_Rare = RareHolder(new Rare());
    else if (m_Rare.Shared())
        m_Rare = RareHolder(new Rare(*m_Rare.block));
    return *m_Rare.block;
}

bool PathShape::Rare::operator==(const Rare& o) const
{
    return m_AlignText == o.m_AlignText && m_Charset == o.m_Charset && m_Size == o.m_Size && m_Weight == o.m_Weight &&
           m_Bold == o.m_Bold && m_Italic == o.m_Italic && m_Strikethrough == o.m_Strikethrough &&
           m_Underline == o.m_Underline && m_RevisionPixels == o.m_RevisionPixels &&
           m_ImageBlockKey == o.m_ImageBlockKey && m_Picture.sameAs(o.m_Picture) && m_Pattern == o.m_Pattern &&
           m_Name == o.m_Name && m_TextDraw == o.m_TextDraw && m_ImageBlock == o.m_ImageBlock;
}

namespace {
thread_local PathShape::RareSharing* g_rareSharing = nullptr;
}

PathShape::RareSharing::RareSharing()
{
    if (!g_rareSharing) g_rareSharing = this;
}

PathShape::RareSharing::~RareSharing()
{
    if (g_rareSharing == this) g_rareSharing = nullptr;
}

void PathShape::ShareRareWithLastRead()
{
    if (!g_rareSharing || !m_Rare.block) return;
    RareHolder& last = g_rareSharing->m_last;
    if (last.block && last.block != m_Rare.block && *last.block == *m_Rare.block)
        m_Rare = last;
    else
        last = m_Rare;
}

quint64 PathShape::RecordRevision() const
{
    // Pixels painted into the picture where it stands change its block
    // without a call here.
    const qint64 pixels = PixelsKey();
    if (pixels != RareFields().m_RevisionPixels) {
        RareForSet().m_RevisionPixels = pixels;
        m_Revision.Renew();
    }
    return m_Revision.Value();
}

bool PathShape::HeldPictureBlock(QString& block, platform::Picture& picture) const
{
    // The block written (or taken) for the very pixels held now.
    const Rare& rare = RareFields();
    if (rare.m_Picture.isNull() || rare.m_ImageBlock.isEmpty() || rare.m_ImageBlockKey != rare.m_Picture.image().cacheKey())
        return false;
    block = rare.m_ImageBlock;
    picture = rare.m_Picture;
    return true;
}

namespace {

PathShape::BlockLender* g_lender = nullptr;
constexpr char16_t kLentMark = 0x01;

} // namespace

PathShape::BlockLender::BlockLender()
{
    g_lender = this;
}

PathShape::BlockLender::~BlockLender()
{
    if (g_lender == this) g_lender = nullptr;
}

QString PathShape::BlockLender::Lend(const QString& block, const platform::Picture& picture)
{
    m_loans.push_back({block, picture});
    return QChar(kLentMark) + QString::number(m_loans.size() - 1);
}

bool PathShape::TakeLentBlock(QStringView text)
{
    if (!g_lender || text.isEmpty() || text.front() != QChar(kLentMark)) return false;
    bool ok = false;
    const qsizetype i = text.sliced(1).toLongLong(&ok);
    if (!ok || i < 0 || i >= qsizetype(g_lender->m_loans.size())) return false;
    const BlockLender::Loan& loan = g_lender->m_loans[std::size_t(i)];
    Rare& rare = RareForSet();
    rare.m_Picture = loan.picture;
    rare.m_ImageBlock = loan.block;
    rare.m_ImageBlockKey = rare.m_Picture.image().cacheKey();
    return true;
}
