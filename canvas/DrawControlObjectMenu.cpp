// The object menu's commands on the current shape: the fill rule, lock and
// unlock, the property box, and the conversion to a general path.
#include "canvas/DrawControl.h"

#include "model/PictureBlock.h"
#include "model/RecordTokens.h"
#include "model/ShapeGroup.h"
#include "platform/dlg/Prompter.h"
#include "platform/rt/Conversions.h"
#include "platform/ui/PopupMenu.h"

namespace {

// A number as the record text writes it: "." as the decimal point.
QString Num(double v)
{
    // Formats the curve record's CurrentX, CurrentY and Angle values, so their text does not
    // follow the user's locale.
    return platform::rt::generalFormat(v, platform::rt::NumberKind::Single);
}

// Gives the record's boolean tokens; CurveRecord uses it for ObjLock.
QString Bool(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// The object menu's items.
enum ObjectMenuItem {
    // The ids start at 1. Any value from exec that matches none of them falls to the switch's
    // default and does nothing.
    kClearTransform = 1,
    kMakeCurve,
    kAlternate,
    kWinding,
    kLock,
    kUnlock,
    kEditPoints,
    kProperty,
};

} // namespace

void DrawControl::ViewMenu()
{
    if (!Obj) return;
    // Kinds 0, 2, 4 and 5 get Make Curve, kind 3 gets Edit points, and kind 11 joins the curve
    // kinds in the FillMode test. MakeCurve checks the same four curve kinds again.
    const int kind = Obj->TypeDraw();
    // Text frames have no curve to become.
    const bool curve = kind == 5 || kind == 2 || kind == 0 || kind == 4;
    const bool locked = Obj->ObjLock();
    platform::PopupMenu fillMode;
    // Fill mode 1 is Alternate and 2 is Winding; each item tests the shape's current mode for its
    // own number.
    fillMode.addItem(kAlternate, QStringLiteral("Alternate"), {false, Obj->FillMode() == 1});
    fillMode.addItem(kWinding, QStringLiteral("Winding"), {false, Obj->FillMode() == 2});
    platform::PopupMenu menu;
    menu.addItem(kClearTransform, QStringLiteral("Clear Transform"));
    if (curve) {
        menu.addSeparator();
        menu.addItem(kMakeCurve, QStringLiteral("Make Curve"));
    }
    menu.addSubmenu(QStringLiteral("FillMode"), fillMode, {curve || kind == 11, false});
    menu.addSeparator();
    menu.addItem(kLock, QStringLiteral("Lock"), {locked, false});
    menu.addItem(kUnlock, QStringLiteral("UnLock"), {!locked, false});
    if (kind == 3) {
        menu.addSeparator();
        menu.addItem(kEditPoints, QStringLiteral("Edit points"));
    }
    menu.addSeparator();
    menu.addItem(kProperty, QStringLiteral("Property"));
    // exec returns the id of the chosen item, and each id runs one command on Obj.
    switch (menu.exec(this)) {
    case kClearTransform: ClearTransform(); break;
    case kMakeCurve: MakeCurve(); break;
    case kAlternate: SetObjFillMode(1); break;
    case kWinding: SetObjFillMode(2); break;
    case kLock: ApplyLock(true); break;
    case kUnlock: ApplyLock(false); break;
    case kEditPoints:
        // Editing points is followed by its own Redraw here; every other command repaints by
        // itself.
        EditPolygonPoints();
        Redraw();
        break;
    case kProperty: ShowObjProperties(); break;
    default: break;
    }
}

// The shape is marked modified only when the mode really changes. Choosing Alternate on a shape
// already in mode 1 changes nothing but still repaints.
void DrawControl::SetObjFillMode(int mode)
{
    if (!Obj) return;
    if (Obj->FillMode() != mode) {
        Obj->SetFillMode(mode);
        MarkModified();
    }
    Redraw();
}

void DrawControl::ShowObjProperties()
{
    if (!Obj) return;
    // The bounds start at zero before Bound fills them through its reference arguments.
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    Obj->Bound(xmin, ymin, xmax, ymax);
    using platform::rt::str;
    // The lines of the message are separated by a lone carriage return.
    const QString cr = QStringLiteral("\r");
    const QString text = QStringLiteral("StartX:") + str(xmin) + QStringLiteral(" - StartY:") + str(ymin) + cr +
                         QStringLiteral("EndX:") + str(xmax) + QStringLiteral(" - EndY:") + str(ymax) + cr + Obj->Info() +
                         cr + QStringLiteral("FillColor1:") + str(Obj->FillColor()) + cr + QStringLiteral("FillColor2:") +
                         str(Obj->FillColor2()) + cr + QStringLiteral("ForeColor:") + str(Obj->ForeColor()) + cr +
                         QStringLiteral("FillMode:") + str(Obj->FillMode()) + cr + QStringLiteral("FillStyle:") +
                         str(Obj->FillStyle()) + cr + QStringLiteral("Gradient:") + str(Obj->Gradient()) + cr +
                         QStringLiteral("Blend:") + str(Obj->Blend()) + cr + QStringLiteral("Pattern:") + Obj->Pattern();
    // The text appears in an information box with a single OK button.
    platform::Prompter::instance().msgBox(text, platform::mb::OKOnly + platform::mb::Information);
}

// Builds the text of one PolyDraw record of kind 9 from the shape's style and its transformed
// points, for InsertRecordText to parse. It returns an empty string when the shape yields no
// points, and MakeCurve stops on that.
QString DrawControl::CurveRecord(Shape& shape)
{
    int m = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    // The points as they are seen: the curve stays where the shape is.
    shape.ReadTrPoint(m, x, y, t);
    if (m <= 0) return QString();
    const platform::gdi::Picture picture = shape.Picture();
    // Only a bitmap picture goes with the curve. It forces FillStyle(10) and adds an Image block
    // after the points. A shape with FillStyle 0 and a bitmap writes FillStyle(10).
    const bool hasPicture = !picture.isNull() && picture.Type() == platform::gdi::Picture::BitmapType;
    QString r = QStringLiteral("PolyDraw(PolyDraw(");
    r += QStringLiteral(" DrawWidth(") + QString::number(shape.DrawWidth()) + u')';
    r += QStringLiteral(" DrawStyle(") + QString::number(shape.DrawStyle()) + u')';
    r += QStringLiteral(" ForeColor(") + QString::number(shape.ForeColor()) + u')';
    r += QStringLiteral(" FillColor(") + QString::number(shape.FillColor()) + u')';
    r += QStringLiteral(" FillColor2(") + QString::number(shape.FillColor2()) + u')';
    r += QStringLiteral(" FillMode(") + QString::number(shape.FillMode()) + u')';
    r += QStringLiteral(" Pattern(") + RecordTokens::WriteTextValue(shape.Pattern()) + u')';
    r += QStringLiteral(" Gradient(") + QString::number(shape.Gradient()) + u')';
    r += QStringLiteral(" FillStyle(") + QString::number(hasPicture ? 10 : shape.FillStyle()) + u')';
    r += QStringLiteral(" TypeDraw(9) TextDraw()");
    r += QStringLiteral(" CurrentX(") + Num(shape.CurrentX()) + u')';
    r += QStringLiteral(" CurrentY(") + Num(shape.CurrentY()) + u')';
    r += QStringLiteral(" TypeFill(") + QString::number(shape.TypeFill()) + u')';
    r += QStringLiteral(" ObjLock(") + Bool(shape.ObjLock()) + u')';
    r += QStringLiteral(" Blend(") + QString::number(shape.Blend()) + u')';
    // A curve carries no text, so the font and text fields are written as fixed defaults.
    r += QStringLiteral(" Shade(False) AlingText(0) Bold(0) Charset(0) Italic(0) Name() Size(0) Strikethrough(0)"
                        " Underline(0) Weight(400)");
    r += QStringLiteral(" Angle(") + Num(shape.Angle()) + u')';
    // The transformation is the identity because ReadTrPoint already gave the transformed points.
    // Applying the shape's matrix again would move the curve.
    r += QStringLiteral("\rTransformation(1 0 0 0 1 0 0 0 1 ) IsClosed(True) NumPoints(") + QString::number(m) + u')';
    // The arrays are one-based, so i runs from 1 to m. Coordinates are written rounded by
    // canvas::Nearest, and P is the point-type byte read with them.
    for (int i = 1; i <= m; ++i) {
        r += QStringLiteral("\r\n    X(") + QString::number(canvas::Nearest(x(i))) + QStringLiteral(") Y(") +
             QString::number(canvas::Nearest(y(i))) + QStringLiteral(") P(") + QString::number(t(i)) + u')';
    }
    if (hasPicture) r += QStringLiteral("\r\n Image (\r\n") + PictureBlock::Encode(picture) + u')';
    // Closes both of the "PolyDraw(" openings at the start of the record.
    r += QStringLiteral("))");
    return r;
}

void DrawControl::MakeCurve()
{
    if (!Obj || !Document::TheScene) return;
    const int kind = Obj->TypeDraw();
    // Any other kind leaves the drawing untouched, even when this is called from outside the menu.
    if (kind != 0 && kind != 2 && kind != 4 && kind != 5) return;
    const QString record = CurveRecord(*Obj);
    if (record.isEmpty()) return;
    // This is called before the scene changes, while the shape is still in it.
    Document::RecordPendingChange();

    // Only the converted shape leaves the drawing; the curve takes its place
    // on top and becomes the current, selected shape.
    const Document::ShapePtr old = Obj;
    // old keeps the shape alive after RemoveObjects, so that it can still be deselected and leave
    // point editing.
    Document::ShapeCollection gone;
    gone.Add(old);
    Document::TheScene->RemoveObjects(gone);
    Document::DeselectObject(old);
    old->SetEditPoint(false);
    // Obj is cleared so that nothing acts on the removed shape if the insertion adds nothing.
    Obj = nullptr;
    ClearSelectionBox();
    // One step for the whole conversion: the curve's insertion takes it, or
    // the removal alone when nothing could be inserted.
    const int before = Document::TheScene->SceneObjects.Count();
    InsertRecordText(record);
    if (Document::TheScene->SceneObjects.Count() > before) {
        Obj = Document::TheScene->SceneObjects.Item(Document::TheScene->SceneObjects.Count());
        Document::SelectObject(Obj);
        UpdateSelectionBox();
    } else {
        Set_Dirty();
    }
    Redraw();
}
