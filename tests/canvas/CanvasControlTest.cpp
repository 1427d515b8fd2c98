// The canvas control through its real widgets: the painted page, tool
// selection, the events its host hears and in which order, the pen and fill
// properties, the keys, the cross-hairs and the stored properties.
#include "CanvasFixture.h"

#include "canvas/CanvasCursors.h"
#include "model/PathShape.h"
#include "platform/sys/Settings.h"
#include "shapes/EllipseShape.h"
#include "shapes/FreeHandShape.h"
#include "shapes/PolylineShape.h"
#include "shapes/RectangleShape.h"
#include "shapes/RegularPolygonShape.h"
#include "shapes/TextShape.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace canvastest;

class CanvasControl : public CanvasFixture {};

TEST_F(CanvasControl, PaintsDeskShadowPageAndBorderOneUnitPerPixel)
{
    EXPECT_EQ(Document::ViewXmin, -100);
    EXPECT_EQ(Document::ViewXmax, 600);
    EXPECT_EQ(Document::ViewYmin, -100);
    EXPECT_EQ(Document::ViewYmax, 300);
    EXPECT_FLOAT_EQ(Document::ZoomFactor, 1);
    EXPECT_TRUE(surface()->isVisible());
    EXPECT_EQ(surface()->geometry(), QRect(2, 2, kClientW, kClientH));

    EXPECT_EQ(at(-50, -50), 0xF0F0F0u);    // desk
    EXPECT_EQ(at(550, 100), 0xF0F0F0u);    // desk right of the shadow
    EXPECT_EQ(at(510, 100), 0xC0C0C0u);    // shadow, 20 units right of the page
    EXPECT_EQ(at(250, 210), 0xC0C0C0u);    // and below it
    EXPECT_EQ(at(10, 210), 0xF0F0F0u);     // the shadow starts 20 units in
    EXPECT_EQ(at(250, 100), 0xFFFFFFu);    // page
    EXPECT_EQ(at(0, 100), 0x000000u);      // border, left edge
    EXPECT_EQ(at(250, 0), 0x000000u);      // and top edge
    EXPECT_EQ(at(-1, 100), 0xF0F0F0u);

    // The page colour shows at the next repaint only.
    canvas->SetBackColor(0x00FF00);
    EXPECT_EQ(at(250, 100), 0xFFFFFFu);
    canvas->Redraw();
    EXPECT_EQ(at(250, 100), 0x00FF00u);

    // At four times the zoom the shadow is 5 units wide: the same 20 pixels.
    canvas->SelectTool(19);
    drag({{400, 100}, {576, 200}});
    EXPECT_FLOAT_EQ(Document::ZoomFactor, 4);
    EXPECT_EQ(at(502, 150), 0xC0C0C0u);
    EXPECT_EQ(at(508, 150), 0xF0F0F0u);
}

TEST_F(CanvasControl, RedrawWithoutADrawingLeavesTheSurface)
{
    const QImage before = surface()->image();
    Document::TheScene = nullptr;
    canvas->SetBackColor(0x0000FF);
    canvas->Redraw();
    EXPECT_EQ(surface()->image(), before);
}

TEST_F(CanvasControl, SelectToolArmsEachToolWithItsPresetsHintAndPointer)
{
    canvas->SetForeColor(0x112233);
    canvas->SetFillColor(0x445566);
    struct Case {
        short key;
        short mode;
        const char* kind; // class of the tool object, "" for none
        int typeDraw;
        const char* hint;
        int cursor; // ImageMouse element, -1 unchanged
    };
    const Case cases[] = {
        {3, 3, "PolylineShape", 0, "Draw Line or Polyline", 1},
        {4, 3, "PolylineShape", 2, "Draw free Polygon", 3},
        {5, 5, "FreeHandShape", 1, "Draw free line", 2},
        {6, 5, "FreeHandShape", 13, "Draw free line close", 2},
        {7, 7, "PolylineShape", 12, "Select 2 point to draw curve", 6},
        {8, 8, "RectangleShape", 4, "Press and Hold ''Ctrl'' Button to make a Cube", 5},
        {9, 9, "RegularPolygonShape", 3, "Press and Hold ''Ctrl'' Button to make a Polygon", 4},
        {10, 10, "EllipseShape", 5, "Press and Hold ''Ctrl'' Button to make a Circle", 6},
        {11, 11, "TextShape", 6, "Select position for text", 7},
        {15, 15, "RectangleShape", 10, "", 5},
        {1, 1, "", 0, "Select object", 0},
        {19, 19, "", 0, "Select windows for zoom", 20},
        {18, 18, "", 0, "Draw mouse on the windows ", 8},
        {20, 18, "", 0, "Select object", 11},
        {14, 18, "", 0, "", 11},
        {12, 18, "", 0, "", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        host.events.clear();
        canvas->SelectTool(c.key);
        EXPECT_EQ(canvas->DrawingMode, c.mode);
        EXPECT_EQ(host.events, QStringList{QStringLiteral("MsgControl ") + c.hint});
        EXPECT_EQ(canvas->CursorImage(), c.cursor);
        EXPECT_EQ(surface()->MousePointer(), 99);
        EXPECT_EQ(surface()->MouseIconImage(), CanvasCursors::ImageMouse(c.cursor));
        const auto tool = std::dynamic_pointer_cast<ShapeWrapper>(Document::ToolObject);
        if (!*c.kind) {
            EXPECT_EQ(Document::ToolObject, nullptr);
            continue;
        }
        ASSERT_TRUE(tool);
        const QString cls = dynamic_cast<PolylineShape*>(tool.get())    ? "PolylineShape"
                            : dynamic_cast<FreeHandShape*>(tool.get()) ? "FreeHandShape"
                            : dynamic_cast<RegularPolygonShape*>(tool.get())   ? "RegularPolygonShape"
                            : dynamic_cast<EllipseShape*>(tool.get())  ? "EllipseShape"
                            : dynamic_cast<TextShape*>(tool.get())      ? "TextShape"
                            : dynamic_cast<RectangleShape*>(tool.get())     ? "RectangleShape"
                                                                     : "?";
        EXPECT_EQ(cls, c.kind);
        EXPECT_EQ(tool->m_TypeDraw, c.typeDraw);
        EXPECT_EQ(tool->Canvas(), surface());
        const bool brush = c.key == 6, picture = c.key == 15;
        EXPECT_EQ(tool->Presets().m_DrawStyle, picture ? 5 : 0);
        EXPECT_EQ(tool->Presets().m_DrawWidth, 1);
        EXPECT_EQ(tool->Presets().m_FillColor, brush ? 0x445566 : picture ? 0 : 0xFFFFFF);
        EXPECT_EQ(tool->Presets().m_FillStyle, brush || picture ? 0 : 1);
        EXPECT_EQ(tool->Presets().m_ForeColor, brush ? 0x112233 : 0);
        EXPECT_EQ(tool->Presets().m_Blend, brush ? 127 : 0);
        EXPECT_EQ(tool->Presets().m_FillMode, brush ? 2 : 0);
        EXPECT_FALSE(tool->Presets().m_Shade);
        if (auto p = std::dynamic_pointer_cast<PolylineShape>(tool)) {
            EXPECT_EQ(p->IsClosed, c.key == 4);
        }
        if (c.key >= 8 && c.key != 10) {
            EXPECT_TRUE(tool->IsBox);
        }
    }
    // The Pen and Fill keys only ask for their windows.
    EXPECT_TRUE(canvas->ShowPenProperty());
    canvas->SelectTool(13);
    EXPECT_TRUE(canvas->ShowFillProperty());
}

TEST_F(CanvasControl, PictureToolTakesThePatternOnce)
{
    canvas->SetPattern(QStringLiteral("/tmp/photo.png"));
    canvas->SelectTool(15);
    EXPECT_EQ(std::dynamic_pointer_cast<RectangleShape>(Document::ToolObject)->Presets().m_Pattern, "/tmp/photo.png");
    EXPECT_EQ(canvas->Pattern(), "");
    canvas->SelectTool(15);
    EXPECT_EQ(std::dynamic_pointer_cast<RectangleShape>(Document::ToolObject)->Presets().m_Pattern, "");
}

TEST_F(CanvasControl, KeysOtherThanSelectAndEditPointsDeselect)
{
    const auto a = addRectangle();
    Document::SelectObject(a);
    canvas->XmaxBox = 5;
    canvas->SelectTool(1);
    EXPECT_TRUE(a->Selected());
    canvas->SelectTool(12);
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(Document::Selection.IsEmpty());
    EXPECT_EQ(canvas->XmaxBox, 0);
    EXPECT_EQ(canvas->DrawingMode, 1);
}

TEST_F(CanvasControl, PointEditingLoadsTheNodesOrIsRefused)
{
    const auto rect = addRectangle();
    Geometry::TransformMatrix m;
    Geometry::Translate(m, 5, 7);
    rect->AddTransformation(m);
    rect->MakeTransformation();
    canvas->Obj = rect;
    const int undo = Document::UndoList->Count();
    canvas->SelectTool(2);
    EXPECT_EQ(canvas->DrawingMode, 2);
    EXPECT_EQ(canvas->CursorImage(), 21);
    EXPECT_EQ(canvas->NodeCount(), 5);
    EXPECT_TRUE(rect->EditPoint());
    EXPECT_FALSE(rect->Selected());
    EXPECT_EQ(Document::UndoList->Count(), undo + 1);
    // The transformation went into the points: the shape looks the same.
    float x0 = 0, y0 = 0;
    rect->StartBound(x0, y0);
    EXPECT_EQ(x0, 15);
    EXPECT_EQ(y0, 17);

    // Hovering near a node names it.
    host.events.clear();
    move(65, 18);
    EXPECT_EQ(surface()->ToolTipText(), "Select Point: 2");
    EXPECT_TRUE(host.events.contains("MsgControl Select Point: 2"));
    move(200, 150);
    EXPECT_EQ(surface()->ToolTipText(), "");

    // Back to the select tool: the node list goes, the shape is selected again.
    canvas->SelectTool(1);
    EXPECT_EQ(canvas->NodeCount(), 0);
    EXPECT_TRUE(rect->Selected());
    EXPECT_FALSE(rect->EditPoint());

    // Locked shapes, pictures and ellipses have no nodes to edit.
    rect->SetObjLock(true);
    host.events.clear();
    canvas->SelectTool(2);
    EXPECT_EQ(canvas->DrawingMode, 1);
    EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(CanvasControl, MouseEventsReachTheHostFirstAndEveryMoveZooms)
{
    canvas->SelectTool(8);
    host.events.clear();
    move(20, 30);
    press(20, 30);
    release(20, 30);
    EXPECT_EQ(host.events, QStringList({"MouseMove 0 0 20 30", "ZoomChange", "MouseDown 1 0 20 30", "MouseUp 1 0 20 30"}));
    host.events.clear();
    move(21, 30, Qt::ShiftModifier);
    EXPECT_EQ(host.events, QStringList({"MouseMove 0 1 21 30", "ZoomChange"}));
}

TEST_F(CanvasControl, ZoomRectangleInEitherDirectionAndBackToTheTool)
{
    canvas->SelectTool(8);
    canvas->SelectTool(19);
    EXPECT_EQ(canvas->DrawingMode, 19);
    const QImage page = surface()->image();
    // Bottom right to top left.
    move(300, 150);
    press(300, 150);
    EXPECT_EQ(canvas->DrawingMode, 16);
    EXPECT_EQ(surface()->DrawMode(), 6);
    move(200, 100);
    EXPECT_NE(surface()->image(), page);
    release(100, 50);
    EXPECT_EQ(surface()->DrawMode(), 13);
    // The 200 x 100 rectangle grown to the control's shape about its centre.
    EXPECT_EQ(Document::ViewXmin, 100);
    EXPECT_EQ(Document::ViewXmax, 300);
    EXPECT_EQ(Document::ViewYmin, 43);
    EXPECT_EQ(Document::ViewYmax, 157);
    EXPECT_FLOAT_EQ(Document::ZoomFactor, 3.509f);
    EXPECT_EQ(canvas->DrawingMode, 8);
    EXPECT_TRUE(std::dynamic_pointer_cast<RectangleShape>(Document::ToolObject));

    // Smaller than 10 x 10: nothing zooms, the mode still goes back.
    canvas->SetScaleFull();
    canvas->SelectTool(19);
    drag({{100, 100}, {105, 150}});
    EXPECT_FLOAT_EQ(Document::ZoomFactor, 1);
    EXPECT_EQ(canvas->DrawingMode, 8);

    // Started with the right button, it waits for the left one.
    canvas->SelectTool(1);
    canvas->SelectTool(19);
    press(100, 100, Qt::RightButton);
    release(200, 200, Qt::RightButton);
    EXPECT_EQ(canvas->DrawingMode, 16);
    press(200, 200);
    release(200, 200);
    EXPECT_EQ(canvas->DrawingMode, 1);
    EXPECT_FLOAT_EQ(Document::ZoomFactor, 4);
}

TEST_F(CanvasControl, PanMovesTheViewWithThePointerWithinTheScrollRange)
{
    canvas->SetScaleFactor(2);
    const int top = Document::ViewYmin, left = Document::ViewXmin;
    canvas->SelectTool(18);
    EXPECT_EQ(canvas->DrawingMode, 18);
    move(200, 100);
    press(200, 100);
    EXPECT_EQ(canvas->CursorImage(), 22);
    move(230, 120);
    // Nothing moves while the pan is dragged.
    EXPECT_EQ(Document::ViewYmin, top);
    const int painted = canvas->RedrawCount();
    release(230, 120);
    EXPECT_EQ(Document::ViewXmin, left - 30);
    EXPECT_EQ(Document::ViewYmin, top - 20);
    EXPECT_EQ(canvas->DrawingMode, 1);
    // Both bars moved and the mode went back: still one repaint.
    EXPECT_EQ(canvas->RedrawCount(), painted + 1);

    // Far beyond the range it stops at the extents.
    canvas->SelectTool(18);
    drag({{100, 100}, {5000, 5000}});
    EXPECT_EQ(Document::ViewXmin, -100);
    EXPECT_EQ(Document::ViewYmin, -100);
}

TEST_F(CanvasControl, ScrollBarsMoveTheViewByTheirSteps)
{
    canvas->SetScaleFactor(2); // 350 x 200 of 700 x 400
    QScrollBar* v = canvas->VScrollBar();
    QScrollBar* h = canvas->HScrollBar();
    ASSERT_FALSE(v->isHidden());
    ASSERT_FALSE(h->isHidden());
    EXPECT_FALSE(canvas->ComCorner()->isHidden());
    EXPECT_EQ(v->value(), 10 * Document::ViewYmax);
    EXPECT_EQ(h->value(), 10 * Document::ViewXmin);
    const int top = Document::ViewYmin;
    // An arrow click moves a tenth of the window, a trough click nine tenths.
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Document::ViewYmin, top + 20);
    h->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(Document::ViewXmin, -100); // 315 to the left stops at the extents
    EXPECT_EQ(h->value(), h->minimum());
    EXPECT_EQ(Document::ViewXmax - Document::ViewXmin, 350);

    // The corner button: the vertical bar (1000..3000) to (Max - Min) / 2;
    // the horizontal one's (Min - Max) / 2 = -1750 lies below its Min.
    canvas->ComCorner()->click();
    EXPECT_EQ(v->value(), 1000);
    EXPECT_EQ(Document::ViewYmax, 100);
    EXPECT_EQ(h->value(), h->minimum());

    // The whole extents in view: no bars, no corner.
    canvas->SetScaleFull();
    EXPECT_TRUE(v->isHidden());
    EXPECT_TRUE(h->isHidden());
    EXPECT_TRUE(canvas->ComCorner()->isHidden());
}

TEST_F(CanvasControl, ZoomToTheCurrentShape)
{
    canvas->SetScaleObject(); // no current shape: nothing
    EXPECT_FLOAT_EQ(Document::ZoomFactor, 1);
    canvas->Obj = addRectangle(100, 100, 160, 130);
    canvas->XminBox = 100;
    canvas->YminBox = 100;
    canvas->XmaxBox = 160;
    canvas->YmaxBox = 130;
    canvas->SetScaleObject();
    // 100 x 70 around the box, grown to the control's shape.
    EXPECT_EQ(Document::ViewYmin, 80);
    EXPECT_EQ(Document::ViewYmax, 150);
    EXPECT_EQ(Document::ViewXmin, 69);
    EXPECT_EQ(Document::ViewXmax, 191);
}

TEST_F(CanvasControl, WheelStepsZoomAboutThePageExtentsWithinTheLimits)
{
    host.events.clear();
    const int painted = canvas->RedrawCount();
    wheel(+1, 400, 250);
    EXPECT_EQ(canvas->RedrawCount(), painted + 1);
    EXPECT_NEAR(Document::ZoomFactor, 1.5, 0.01);
    // The extents' middle stays in the middle, wherever the pointer was.
    EXPECT_EQ((Document::ViewYmin + Document::ViewYmax) / 2, 100);
    EXPECT_EQ(host.only("ZoomChange").size(), 1);
    EXPECT_EQ(host.only("MouseMove"), QStringList{"MouseMove 0 0 400 250"});
    for (int i = 0; i < 30; ++i) wheel(+1);
    EXPECT_LE(Document::ZoomFactor, 10.01f);
    EXPECT_GT(Document::ZoomFactor, 9.5f);
    for (int i = 0; i < 40; ++i) wheel(-1);
    // Down to the largest window, centred on the extents.
    EXPECT_GE(Document::ZoomFactor, 0.1f);
    EXPECT_LT(Document::ZoomFactor, 0.2f);
    EXPECT_EQ((Document::ViewXmin + Document::ViewXmax) / 2, 250);
}

TEST_F(CanvasControl, ArrowKeysMoveTheSelectionOnlyWithACurrentShape)
{
    const auto rect = addRectangle();
    Document::SelectObject(rect);
    QTest::keyClick(surface(), Qt::Key_Right);
    float x = 0, y = 0;
    rect->StartBound(x, y);
    EXPECT_EQ(x, 10);

    canvas->Obj = rect;
    host.events.clear();
    QTest::keyClick(surface(), Qt::Key_Right);
    QTest::keyClick(surface(), Qt::Key_Down, Qt::ShiftModifier);
    float l = 0, t = 0, r = 0, b = 0;
    rect->Bound(l, t, r, b);
    EXPECT_EQ(l, 11);
    EXPECT_EQ(t, 11);
    EXPECT_EQ(host.only("SetDirty").size(), 2);

    // A locked shape stays.
    rect->SetObjLock(true);
    host.events.clear();
    QTest::keyClick(surface(), Qt::Key_Left);
    rect->Bound(l, t, r, b);
    EXPECT_EQ(l, 11);
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
}

TEST_F(CanvasControl, DeleteKeyDeletesTheSelectionButNotWhileTyping)
{
    // A text box inside the control, as the tool windows' boxes are.
    auto* box = new QLineEdit(canvas);
    box->show();
    const auto a = addRectangle();
    addRectangle(100, 100, 150, 150);
    Document::SelectObject(a);
    canvas->Obj = a;

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(shapeCount(), 2);

    surface()->setFocus();
    host.events.clear();
    QTest::keyClick(surface(), Qt::Key_Delete);
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_EQ(host.only("SetDirty").size(), 1);
    // The deleted shape is no longer the current one.
    EXPECT_EQ(canvas->Obj, nullptr);
    EXPECT_TRUE(Document::Selection.IsEmpty());

    // Nothing selected: nothing changes, nothing is marked.
    host.events.clear();
    QTest::keyClick(surface(), Qt::Key_Delete);
    EXPECT_EQ(shapeCount(), 1);
    EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(CanvasControl, StackingSelectAllAndColoursForTheHost)
{
    const auto a = addRectangle();
    const auto b = addRectangle(100, 100, 150, 150);
    host.events.clear();
    canvas->SetObjectOrder(0);
    EXPECT_TRUE(host.events.isEmpty()); // nothing selected
    Document::SelectObject(a);
    canvas->SetObjectOrder(0);
    EXPECT_EQ(Document::TheScene->SceneObjects.Item(2), a);
    EXPECT_EQ(host.events, QStringList({"SetDirty", "EnableMenusForSelection"}));
    canvas->SetObjectOrder(7); // no such order: nothing moves, still a change
    EXPECT_EQ(Document::TheScene->SceneObjects.Item(2), a);

    canvas->SelectAllObject();
    EXPECT_TRUE(b->Selected());
    EXPECT_EQ(Document::Selection.Count(), 2);
    canvas->UnSelectAllObject();
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(Document::Selection.IsEmpty());

    canvas->SetFillColor(0x0000FF);
    canvas->SetForeColor(0x00FF00);
    host.events.clear();
    canvas->ChoiceColorForControl();
    EXPECT_EQ(host.events, QStringList({"ColorSelected 1 255", "ColorSelected 2 65280"}));
}

TEST_F(CanvasControl, PenAndFillLetsPushToTheSelectionAndMarkTheDrawing)
{
    const auto a = addRectangle();
    const auto b = addRectangle(100, 100, 150, 150);
    int modifiedBefore = host.modified;
    host.events.clear();
    // Nothing selected: the value is kept for later shapes, no shape changes.
    canvas->SetForeColor(0x0000FF);
    EXPECT_EQ(host.events, QStringList{"ColorSelected 2 255"});
    EXPECT_EQ(a->ForeColor(), 0);
    EXPECT_EQ(host.modified, modifiedBefore);
    EXPECT_FALSE(Document::IsDirty);

    Document::SelectObject(a);
    canvas->SetDrawWidth(4);
    canvas->SetFillStyle(0);
    canvas->SetFillColor(0x00FFFF);
    canvas->SetFillColor2(0x123456);
    canvas->SetDrawStyle(2);
    canvas->SetBlend(100);
    canvas->SetGradient(3);
    EXPECT_EQ(a->DrawWidth(), 4);
    EXPECT_EQ(a->FillStyle(), 0);
    EXPECT_EQ(a->FillColor(), 0x00FFFF);
    EXPECT_EQ(a->FillColor2(), 0x123456);
    EXPECT_EQ(a->DrawStyle(), 2);
    EXPECT_EQ(a->Blend(), 100);
    EXPECT_EQ(a->Gradient(), 3);
    EXPECT_EQ(b->DrawWidth(), 1);
    // Style changes are no undo steps, but the drawing is modified.
    EXPECT_TRUE(host.only("SetDirty").isEmpty());
    EXPECT_TRUE(Document::IsDirty);
    EXPECT_GT(host.modified, modifiedBefore);

    // The same value again changes nothing.
    Document::IsDirty = false;
    modifiedBefore = host.modified;
    canvas->SetDrawWidth(4);
    EXPECT_FALSE(Document::IsDirty);
    EXPECT_EQ(host.modified, modifiedBefore);
}

TEST_F(CanvasControl, LockFollowsTheCurrentShape)
{
    canvas->SetLockObject(true);
    EXPECT_TRUE(canvas->LockObject()); // no current shape: only stored
    const auto a = addRectangle();
    canvas->Obj = a;
    canvas->SetLockObject(true);
    EXPECT_TRUE(a->ObjLock());
    EXPECT_TRUE(Document::IsDirty);
    canvas->SetLockObject(false);
    EXPECT_FALSE(a->ObjLock());
}

TEST_F(CanvasControl, ChangeMenuTellsWhichObjectMenusApply)
{
    host.events.clear();
    canvas->ChangeMenu();
    EXPECT_EQ(host.events, QStringList({"EnableMenuBitMap 0", "EnableMenuText 0"}));
    canvas->Obj = addRectangle();
    canvas->Obj->SetTypeDraw(10);
    // A picture shape offers the effects only with a picture to work on.
    host.events.clear();
    canvas->ChangeMenu();
    EXPECT_EQ(host.events, QStringList({"EnableMenuBitMap 0", "EnableMenuText 0"}));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    canvas->Obj->SetPicture(platform::gdi::Picture::fromImage(image));
    host.events.clear();
    canvas->ChangeMenu();
    EXPECT_EQ(host.events, QStringList({"EnableMenuBitMap 1", "EnableMenuText 0"}));
}

TEST_F(CanvasControl, CrossHairsFollowThePointerAndAreRemembered)
{
    canvas->SetCrossMouse(true);
    EXPECT_EQ(platform::sys::Settings::get("MOUSE", "CROSS"), "True");
    EXPECT_TRUE(canvas->LineX()->isVisible());
    move(250, 50);
    EXPECT_EQ(canvas->LineX()->geometry(), QRect(0, 150, kClientW, 1));
    EXPECT_EQ(canvas->LineY()->geometry(), QRect(350, 0, 1, kClientH));
    canvas->SetCrossMouse(false);
    EXPECT_EQ(platform::sys::Settings::get("MOUSE", "CROSS"), "False");
    EXPECT_FALSE(canvas->LineX()->isVisible());
    EXPECT_FALSE(canvas->LineY()->isVisible());
}

TEST_F(CanvasControl, RulersRepaintAtOnceAndAreRemembered)
{
    canvas->SetDrawRuler(true);
    EXPECT_EQ(platform::sys::Settings::get("DRAWCONTROL", "DrawRuler"), "True");
    // The corner box's black border at the view's top-left corner.
    EXPECT_EQ(surface()->image().pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_NE(at(250, -95), 0xF0F0F0u);
    canvas->SetDrawRuler(false);
    EXPECT_EQ(platform::sys::Settings::get("DRAWCONTROL", "DrawRuler"), "False");
    EXPECT_EQ(at(250, -95), 0xF0F0F0u);
}

TEST_F(CanvasControl, StoredPropertiesHaveTheirDefaultsAndRoundTrip)
{
    DrawControl fresh;
    fresh.InitProperties();
    platform::PropertyBag empty;
    fresh.WriteProperties(empty);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(fresh.CanvasHeight(), 1124);
    EXPECT_EQ(fresh.BackColor(), 0xFFFFFF);
    EXPECT_EQ(fresh.DrawWidth(), 1);

    fresh.SetCanvasWidth(1000);
    fresh.SetBackColor(0x00FFFF);
    fresh.SetDrawRuler(true);
    fresh.SetPattern("a.bmp");
    platform::PropertyBag bag;
    fresh.WriteProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"CanvasWidth", "Pattern", "DrawRuler", "BackColor"}));
    DrawControl other;
    other.ReadProperties(bag);
    EXPECT_EQ(other.CanvasWidth(), 1000);
    EXPECT_EQ(other.CanvasHeight(), 1124);
    EXPECT_EQ(other.BackColor(), 0x00FFFF);
    EXPECT_TRUE(other.DrawRuler());
    EXPECT_EQ(other.Pattern(), "a.bmp");
}

TEST_F(CanvasControl, ZeroSizeAndPrintingKeepTheLayout)
{
    const auto view = canvas->View().Whole();
    canvas->setFixedSize(0, 0);
    QApplication::processEvents();
    EXPECT_EQ(canvas->View().Whole(), view);
    EXPECT_FLOAT_EQ(canvas->View().WindowAspect, float(kClientH) / kClientW);
    canvas->setFixedSize(kClientW + 4, kClientH + 4);
    QApplication::processEvents();
    EXPECT_EQ(Document::ViewXmin, -100);
}
