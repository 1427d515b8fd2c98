#include "model/ShapeGroup.h"

#include "model/Document.h"
#include "model/FillFiles.h"
#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "model/RecordTokens.h"
#include "model/WorldMapping.h"
#include "platform/Runtime.h"
#include "platform/gdi/PaintPace.h"
#include "platform/dlg/Prompter.h"
#include "platform/sys/Memory.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

ShapeGroup::ShapeFactory& registeredFactory()
{
    static ShapeGroup::ShapeFactory factory;
    return factory;
}

// Until the shape classes register their factory, a general path record
// ("PolyDraw(PolyDraw( ... ))") is read as a bare path; other records wait
// for their classes and are skipped.
void readBarePath(PathShape& path, QStringView value)
{
    QStringView rest = value, key, inner;
    while (!rest.isEmpty()) {
        RecordTokens::ParseToken(rest, key, inner);
        if (key == u"PolyDraw") {
            path.ReadRecord(inner);
            return;
        }
    }
}

QString describe(const platform::RuntimeError& e)
{
    QString s = QStringLiteral("Error ") + QString::number(e.number);
    if (!e.source.isEmpty()) s += QStringLiteral(" (") + e.source + u')';
    return s + QStringLiteral(": ") + e.description;
}

// Tells the user once per reading that shapes were left out.
// Trimming in record text removes blanks only.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.sliced(b, e - b);
}

// Tells the user once per reading what it left out, and which pictures it
// keeps without showing them.
void reportReading(const QList<platform::RuntimeError>& errors, qsizetype count, const QString& limits, const QString& unshown)
{
    QStringList parts;
    if (!errors.isEmpty()) {
        QString text = count == 1 ? QStringLiteral("One shape could not be read and was left out of the drawing.")
                                  : QString::number(count) +
                                        QStringLiteral(" shapes could not be read and were left out of the drawing.");
        parts << text + QStringLiteral("\r\n") + describe(errors.first());
    }
    if (!limits.isEmpty()) parts << limits;
    if (!unshown.isEmpty()) parts << unshown;
    platform::Prompter::instance().msgBox(parts.join(QStringLiteral("\r\n\r\n")), platform::mb::OKOnly + platform::mb::Exclamation);
}

} // namespace

void ShapeGroup::SetShapeFactory(ShapeFactory factory)
{
    registeredFactory() = std::move(factory);
}

qsizetype ShapeGroup::MaxReadShapes()
{
    return qsizetype(std::max<std::int64_t>(platform::sys::shapeMemoryBytes() / CheapestShapeBytes, 1));
}

QString ShapeGroup::LimitsMessage(const LimitsMet& limits)
{
    QStringList parts;
    if (limits.beyondShapes != 0)
        parts << (limits.beyondShapes == 1 ? QStringLiteral("One shape is")
                                           : QString::number(limits.beyondShapes) + QStringLiteral(" shapes are")) +
                     QStringLiteral(" left out of the drawing: it holds more shapes than this computer's memory allows in "
                                    "one drawing (%1, a group counting as one shape).")
                         .arg(limits.shapeLimit);
    if (limits.tooDeep != 0)
        parts << (limits.tooDeep == 1 ? QStringLiteral("One group is left out of the drawing with all it holds")
                                      : QString::number(limits.tooDeep) +
                                            QStringLiteral(" groups are left out of the drawing with all they hold")) +
                     QStringLiteral(": groups may nest at most %1 deep.").arg(MaxGroupDepth);
    return parts.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------- z-order

std::vector<ShapeGroup::ShapePtr> ShapeGroup::ChildTargets(const ShapeCollection& targets) const
{
    std::vector<ShapePtr> out;
    for (const ShapePtr& t : targets) {
        if (t && SceneObjects.Contains(t) && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
}

void ShapeGroup::PlaceAbove(const std::vector<ShapePtr>& moving, const ShapePtr& anchor)
{
    for (const ShapePtr& s : moving) SceneObjects.Remove(SceneObjects.IndexOf(s));
    int at = anchor ? SceneObjects.IndexOf(anchor) + 1 : SceneObjects.Count() + 1;
    for (const ShapePtr& s : moving) SceneObjects.AddBefore(s, at++);
}

void ShapeGroup::PlaceBelow(const std::vector<ShapePtr>& moving, const ShapePtr& anchor)
{
    for (const ShapePtr& s : moving) SceneObjects.Remove(SceneObjects.IndexOf(s));
    int at = anchor ? SceneObjects.IndexOf(anchor) : 1;
    for (const ShapePtr& s : moving) SceneObjects.AddBefore(s, at++);
}

void ShapeGroup::MoveToBack(const ShapeCollection& targets)
{
    std::vector<ShapePtr> moving = ChildTargets(targets);
    // Each target in turn goes to the very bottom, so the last one ends lowest.
    std::reverse(moving.begin(), moving.end());
    if (!moving.empty()) PlaceBelow(moving, nullptr);
}

void ShapeGroup::MoveToBackward(const ShapeCollection& targets)
{
    const std::vector<ShapePtr> moving = ChildTargets(targets);
    if (moving.empty()) return;
    // The first target decides: the others go with it below the nearest child
    // beneath it that is not moving.
    ShapePtr anchor;
    for (int i = SceneObjects.IndexOf(moving.front()) - 1; i >= 1 && !anchor; --i) {
        const ShapePtr& c = SceneObjects.Item(i);
        if (std::find(moving.begin(), moving.end(), c) == moving.end()) anchor = c;
    }
    PlaceBelow(moving, anchor);
}

void ShapeGroup::MoveToFoward(const ShapeCollection& targets)
{
    const std::vector<ShapePtr> moving = ChildTargets(targets);
    if (moving.empty()) return;
    const int first = SceneObjects.IndexOf(moving.front());
    if (first == SceneObjects.Count()) return; // already on top
    ShapePtr anchor;
    for (int i = first + 1; i <= SceneObjects.Count() && !anchor; ++i) {
        const ShapePtr& c = SceneObjects.Item(i);
        if (std::find(moving.begin(), moving.end(), c) == moving.end()) anchor = c;
    }
    PlaceAbove(moving, anchor);
}

void ShapeGroup::PasteObject(const ShapeCollection& targets)
{
    for (const ShapePtr& t : targets) {
        if (t && !SceneObjects.Contains(t)) SceneObjects.Add(t);
    }
}

void ShapeGroup::MoveToFront(const ShapeCollection& targets)
{
    const std::vector<ShapePtr> moving = ChildTargets(targets);
    if (!moving.empty()) PlaceAbove(moving, nullptr);
}

void ShapeGroup::RemoveObjects(const ShapeCollection& targets)
{
    const ShapeCollection keep = targets; // the targets may be this very list
    for (int i = SceneObjects.Count(); i >= 1; --i) {
        if (keep.Contains(SceneObjects.Item(i))) SceneObjects.Remove(i);
    }
}

// ---------------------------------------------------------------- selection

ShapeGroup::ShapePtr ShapeGroup::SelectObj() const
{
    for (int i = SceneObjects.Count(); i >= 1; --i) {
        if (SceneObjects.Item(i)->Selected()) return SceneObjects.Item(i);
    }
    return nullptr;
}

void ShapeGroup::SelectAllObject()
{
    const std::vector<ShapePtr> children = SceneObjects.vector();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A child already in the selection keeps its one place there.
        if (Document::Selection.Contains(*it)) {
            (*it)->SetSelected(true);
            continue;
        }
        (*it)->SetSelected(false);
        Document::SelectObject(*it);
    }
}

void ShapeGroup::DeselectAllObject()
{
    const std::vector<ShapePtr> children = SceneObjects.vector();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->SetSelected(false);
        (*it)->SetEditPoint(false);
        Document::DeselectObject(*it);
    }
}

void ShapeGroup::NewTransformation()
{
    const std::vector<ShapePtr> children = SceneObjects.vector();
    for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->MakeTransformation();
}

bool Shape::RegionContains(int x, int y) const
{
    return hRegion().contains(x, y);
}

ShapeGroup::ShapePtr ShapeGroup::FindObjectAt(float x, float y)
{
    const double rx = platform::rt::roundHalfEven(x), ry = platform::rt::roundHalfEven(y);
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (rx >= lo && rx <= hi && ry >= lo && ry <= hi) {
        for (int i = SceneObjects.Count(); i >= 1; --i) {
            if (SceneObjects.Item(i)->RegionContains(static_cast<int>(rx), static_cast<int>(ry)))
                return SceneObjects.Item(i);
        }
    }
    for (int i = SceneObjects.Count(); i >= 1; --i) {
        if (SceneObjects.Item(i)->IsAt(x, y)) return SceneObjects.Item(i);
    }
    return nullptr;
}

bool ShapeGroup::Selected() const
{
    return !SceneObjects.IsEmpty() && SceneObjects.Item(1)->Selected();
}

void ShapeGroup::SetSelected(bool v)
{
    for (const ShapePtr& c : SceneObjects.vector()) c->SetSelected(v);
}

// ---------------------------------------------------------------- transformations and drawing

void ShapeGroup::ClearTransformation()
{
    for (const ShapePtr& c : SceneObjects.vector()) c->ClearTransformation();
}

void ShapeGroup::AddTransformation(const Geometry::TransformMatrix& M)
{
    for (const ShapePtr& c : SceneObjects.vector()) c->AddTransformation(M);
}

void ShapeGroup::MakeTransformation()
{
    for (const ShapePtr& c : SceneObjects.vector()) {
        if (c->Selected() || c->EditPoint()) c->MakeTransformation();
    }
}

void ShapeGroup::DrawInMetafile(platform::DeviceContext& mf_dc)
{
    for (const ShapePtr& c : SceneObjects.vector()) c->DrawInMetafile(mf_dc);
}

namespace {

// The looks being recorded, innermost first; only the drawing thread draws.
thread_local ShapeGroup::LookRecord* recordedLook = nullptr;

} // namespace

ShapeGroup::LookRecord::LookRecord(const ShapeGroup& group, DrawLook& look, std::vector<DrawLook>* childLooks,
                                   std::vector<DrawnReach>* childReaches)
    : m_Group(&group), m_Look(&look), m_ChildLooks(childLooks), m_ChildReaches(childReaches), m_Outer(recordedLook)
{
    recordedLook = this;
}

ShapeGroup::LookRecord::~LookRecord()
{
    recordedLook = m_Outer;
}

namespace {

// The world mapping a group's children draw in, on the surface until put
// back, however the drawing is left.
struct HeldMapping {
    platform::Surface* pic = nullptr;
    Document::MappingState state;
    void hold(platform::Surface* p)
    {
        state = Document::SetWorldMapping(*p);
        pic = p;
    }
    void restore() const
    {
        if (pic) Document::RestoreMapping(*pic, state);
    }
    ~HeldMapping() { restore(); }
};

// Marks on top of every shape. A child in point editing draws its marks in
// the surface's own scale, so the held mapping is put back before it.
void drawMarksOf(const std::vector<ShapeGroup::ShapePtr>& children, platform::Surface* Pic, const HeldMapping& held)
{
    for (const ShapeGroup::ShapePtr& c : children) {
        if (c && (c->Selected() || c->EditPoint())) {
            if (c->EditPoint()) held.restore();
            c->DrawSelect(Pic);
        }
    }
}

} // namespace

void ShapeGroup::Draw(platform::Surface* Pic, bool SetWsc)
{
    // With SetWsc the children draw in world units: the view window goes onto
    // the surface, and the mapping it replaces is put back however we leave.
    HeldMapping held;
    if (SetWsc && Pic) held.hold(Pic);

    const std::vector<ShapePtr> children = SceneObjects.vector();
    DrawLook* look = nullptr;
    std::vector<DrawLook>* childLooks = nullptr;
    std::vector<DrawnReach>* childReaches = nullptr;
    const std::function<void(bool)>* beforeMarks = nullptr;
    for (const LookRecord* r = recordedLook; r && !look; r = r->m_Outer) {
        if (r->m_Group != this) continue;
        look = r->m_Look;
        childLooks = r->m_ChildLooks;
        if (childLooks) childLooks->clear();
        childReaches = Pic ? r->m_ChildReaches : nullptr;
        if (childReaches) childReaches->clear();
        if (r->m_BeforeMarks) beforeMarks = &r->m_BeforeMarks;
    }
    if (look) {
        // As AddLook walks it, each child read just before its drawing uses it.
        look->Add(SceneObjects.Count());
        for (const ShapePtr& c : children) {
            // A paint given up is not kept: what it would note goes unread.
            if (platform::gdi::PaintGivenUp()) {
                if (c) c->Draw(Pic, true);
                continue;
            }
            const DrawLook own = ChildLook(c);
            look->Add(own);
            if (childLooks) childLooks->push_back(own);
            if (childReaches) {
                const PathShape::ReachRecord reach(*Pic);
                if (c) c->Draw(Pic, true);
                childReaches->push_back({!reach.Empty(), reach.Reach()});
            } else if (c) {
                c->Draw(Pic, true);
            }
        }
    } else {
        for (const ShapePtr& c : children) c->Draw(Pic, true);
    }
    if (beforeMarks) {
        const bool marksFollow =
            std::any_of(children.begin(), children.end(), [](const ShapePtr& c) { return c && (c->Selected() || c->EditPoint()); });
        (*beforeMarks)(marksFollow);
    }
    drawMarksOf(children, Pic, held);
}

void ShapeGroup::DrawMarks(platform::Surface* Pic)
{
    if (!Pic) return;
    HeldMapping held;
    held.hold(Pic);
    drawMarksOf(SceneObjects.vector(), Pic, held);
}

DrawLook ShapeGroup::ChildLook(const ShapePtr& c)
{
    DrawLook own;
    own.Add(c != nullptr);
    if (c) c->AddLook(own);
    return own;
}

void ShapeGroup::AddDrawnPaths(std::vector<PathShape*>& paths)
{
    for (const ShapePtr& c : SceneObjects.vector())
        if (c) c->AddDrawnPaths(paths);
}

void ShapeGroup::AddLook(DrawLook& look) const
{
    look.Add(SceneObjects.Count());
    for (const ShapePtr& c : SceneObjects.vector()) look.Add(ChildLook(c));
}

std::vector<DrawLook> ShapeGroup::ChildLooks() const
{
    std::vector<DrawLook> out;
    out.reserve(std::size_t(SceneObjects.Count()));
    for (const ShapePtr& c : SceneObjects.vector()) out.push_back(ChildLook(c));
    return out;
}

DrawLook ShapeGroup::LookOf(const std::vector<DrawLook>& childLooks)
{
    DrawLook look;
    look.Add(int(childLooks.size()));
    for (const DrawLook& own : childLooks) look.Add(own);
    return look;
}

bool ShapeGroup::AddPaintReach(platform::Surface& pic, QRect& box)
{
    for (const ShapePtr& c : SceneObjects.vector())
        if (c && !c->AddPaintReach(pic, box)) return false;
    return true;
}

// ---------------------------------------------------------------- bounds

void ShapeGroup::Bound(float& xmin, float& ymin, float& xmax, float& ymax)
{
    if (SceneObjects.IsEmpty()) {
        xmin = ymin = xmax = ymax = 0;
        return;
    }
    const ShapePtr& first = SceneObjects.Item(1);
    if (first->TypeDraw() == TypeDraw::PolyDraw) {
        first->Bound(xmin, ymin, xmax, ymax);
        return;
    }
    const auto box = first->hRegion().box();
    xmin = static_cast<float>(box.left);
    ymin = static_cast<float>(box.top);
    xmax = static_cast<float>(box.right);
    ymax = static_cast<float>(box.bottom);
}

void ShapeGroup::StartBound(float& xmin, float& ymin)
{
    if (SceneObjects.IsEmpty()) {
        xmin = ymin = 0;
        return;
    }
    SceneObjects.Item(1)->StartBound(xmin, ymin);
}

// ---------------------------------------------------------------- record text

std::int64_t ShapeGroup::PicturePixels() const
{
    std::int64_t pixels = 0;
    for (const ShapePtr& c : SceneObjects.vector()) {
        if (const ShapeGroup* group = c->AsGroup()) {
            pixels += group->PicturePixels();
        } else if (c->TypeDraw() == TypeDraw::Picture) {
            const QSize size = c->Picture().pixelSize();
            pixels += std::int64_t(size.width()) * size.height();
        }
    }
    return pixels;
}

QString ShapeGroup::Serialization() const
{
    // Written straight into one text: the pieces that a snapshot shares
    // would only be joined here, and held beside the joined text meanwhile.
    RecordText out = RecordText::Whole();
    AppendSerialization(out);
    return out.Joined();
}

void ShapeGroup::AppendSerialization(RecordText& out) const
{
    out.Append(QLatin1StringView("Scene("));
    for (const ShapePtr& c : SceneObjects.vector()) {
        out.Break();
        out.Append(QLatin1StringView("\r\n  "));
        c->AppendSerialization(out);
    }
    out.Break();
    out.Append(QLatin1StringView("\r\n  )"));
}

void ShapeGroup::SetSerialization(const QString& text)
{
    TakeSerialization(text);
}

void ShapeGroup::TakeSerialization(QString text)
{
    ReadWhole(std::move(text), MaxReadShapes());
}

void ShapeGroup::ReadWhole(QString text, qsizetype shapes)
{
    // The fill files are looked at again for a drawing read anew: one
    // changed on disk since shows in every shape of it.
    FillFiles::Recheck();
    // The pictures of the whole text share one budget (an outer reading's,
    // when the caller opened one).
    PictureBlock::Reading pictures;
    const PathShape::RareSharing sharing;
    Reading reading;
    reading.shapesLeft = shapes;
    reading.limits.shapeLimit = shapes;
    {
        // Cleaned once for the whole text; every group reads views of it.
        const QString clean = RecordTokens::SanitizeText(std::move(text));
        ReadRecord(clean, 0, false, reading, 0);
    }
    // Blocks cut out of the file whose marks no path took went into other
    // text: the caller reads the drawing again, whole, before anyone is told.
    PictureBlock::CutBlocks::CheckAllTaken();
    HoldRead();
    KeepReadErrors(reading);
}

void ShapeGroup::KeepReadErrors(const Reading& reading)
{
    const QString unshown = PictureBlock::Reading::TakeUnshownMessage();
    if (m_Seldom || reading.errorCount != 0 || reading.limits.Any()) {
        SeldomHeld& kept = SeldomForSet();
        kept.m_ReadErrors = reading.errors;
        kept.m_ReadErrorCount = reading.errorCount;
        kept.m_LimitsMet = reading.limits;
    }
    const QList<platform::RuntimeError>& errors = Seldom().m_ReadErrors;
    const QString limits = LimitsMessage(reading.limits);
    if (!errors.isEmpty() || !limits.isEmpty() || !unshown.isEmpty())
        reportReading(errors, Seldom().m_ReadErrorCount, limits, unshown);
}

const ShapeGroup::SeldomHeld& ShapeGroup::Seldom() const
{
    static const SeldomHeld none;
    return m_Seldom ? *m_Seldom : none;
}

ShapeGroup::SeldomHeld& ShapeGroup::SeldomForSet()
{
    if (!m_Seldom) m_Seldom = std::make_unique<SeldomHeld>();
    return *m_Seldom;
}

qsizetype ShapeGroup::ReadRecord(QStringView text, qsizetype from, bool nested, Reading& reading, int depth)
{
    SceneObjects = ShapeCollection();
    const char16_t* const s = text.utf16();
    const qsizetype size = text.size();
    // Each shape made takes one from what the reading may make; one beyond
    // that is counted as left out, without a throw: a crafted text may hold
    // millions of them.
    const auto take = [&reading] {
        if (reading.shapesLeft <= 0) {
            ++reading.limits.beyondShapes;
            return false;
        }
        --reading.shapesLeft;
        return true;
    };
    // The ")" that closes the item whose "(" stands just before `at`.
    const auto closing = [&text](qsizetype at) {
        qsizetype open = 1;
        return RecordTokens::FindClosing(text, at, open);
    };
    qsizetype at = from;
    for (;;) {
        // The text is clean: blanks are all that stands between items.
        while (at < size && s[at] == u' ') ++at;
        if (at == size || (nested && s[at] == u')')) return at;
        // The name runs to the item's "(", or, for an item without one, to
        // the end of the group.
        qsizetype open = at;
        while (open < size && s[open] != u'(' && !(nested && s[open] == u')')) ++open;
        const bool bare = open == size || s[open] == u')';
        const QStringView name = trimBlanks(text.sliced(at, open - at));
        const bool group = name == u"Scene";
        // Where the item ends: its ")" (for a bare name, the group's ")"), or
        // the text's size. A group finds its own end as it reads.
        qsizetype end = bare ? open : group ? -1 : closing(open + 1);
        const QStringView value = bare || group ? QStringView() : trimBlanks(text.sliced(open + 1, end - open - 1));
        try {
            if (group) {
                // Each level costs stack: a file of nothing but "Scene(" must
                // not take it without end. The group is passed over whole.
                if (depth >= MaxGroupDepth) {
                    ++reading.limits.tooDeep;
                } else if (take()) {
                    auto inner = std::make_shared<ShapeGroup>();
                    if (!bare) end = inner->ReadRecord(text, open + 1, true, reading, depth + 1);
                    inner->MakeTransformation();
                    SceneObjects.Add(inner);
                } else if (!bare) {
                    // Nothing more is made, but what the group holds is
                    // counted too: the user is told how many shapes are
                    // not in the drawing.
                    ShapeGroup counted;
                    end = counted.ReadRecord(text, open + 1, true, reading, depth + 1);
                }
            } else if (const ShapeFactory& factory = registeredFactory()) {
                const auto& known = reading.shapeNames;
                if (reading.shapesLeft <= 0 && std::find(known.begin(), known.end(), name) != known.end()) {
                    take();
                } else if (ShapePtr shape = factory(name)) {
                    if (std::find(known.begin(), known.end(), name) == known.end())
                        reading.shapeNames.push_back(name.toString());
                    if (take()) {
                        shape->ReadSerialization(value);
                        shape->MakeTransformation();
                        SceneObjects.Add(shape);
                    }
                }
            } else if (name == u"PolyDraw" && take()) {
                auto path = std::make_shared<PathShape>();
                readBarePath(*path, value);
                path->MakeTransformation();
                SceneObjects.Add(path);
            }
        } catch (const platform::RuntimeError& e) {
            // One bad shape does not cost the rest of the drawing.
            reading.LeftOut(e);
        }
        // A group left unread is passed over whole.
        if (end < 0) end = closing(open + 1);
        if (end >= size || bare) return nested ? end : size;
        at = end + 1;
    }
}
