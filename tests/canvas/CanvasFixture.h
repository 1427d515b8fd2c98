#pragma once
// The real canvas control in a window, as the main window holds it, with a
// host that records the canvas's events in order, answers the model's calls
// (arrow tool after a commit, modified mark, undo step on SetDirty), and a
// user's hand that presses, moves and releases at page points.
//
// The page is 500 x 200 and the control's inner area 700 x 400, so the whole
// page extents (-100..600 x -100..300) fill the surface one page unit per
// pixel: page point (x, y) is surface pixel (x + 100, y + 100).
#include "canvas/DrawControl.h"
#include "canvas/DrawingFile.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/ui/Surface.h"
#include "shapes/RectangleShape.h"
#include "shapes/ShapeFactory.h"
#include "tests/model/DocumentStateReset.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace canvastest {

// Two surfaces alike in every pixel's colour; otherwise how many differ, the
// first of them and the view they were painted in.
inline ::testing::AssertionResult sameSurface(const QImage& got, const QImage& want)
{
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "the surfaces differ in size";
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < got.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(got.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(want.constScanLine(y));
        for (int x = 0; x < got.width(); ++x) {
            if ((a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF)) {
                if (!differing) first = QPoint(x, y);
                ++differing;
            }
        }
    }
    if (!differing) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ, the first at (" << first.x() << ", " << first.y() << "): " << std::hex
           << (got.pixel(first) & 0xFFFFFF) << " instead of " << (want.pixel(first) & 0xFFFFFF) << std::dec
           << "; view " << Document::ViewXmin << ".." << Document::ViewXmax << " x " << Document::ViewYmin << ".."
           << Document::ViewYmax;
}

inline constexpr int kPageW = 500;
inline constexpr int kPageH = 200;
inline constexpr int kClientW = 700;
inline constexpr int kClientH = 400;

// The reference canvas repainted whole at the current view, with a copy of
// the drawing read from its record text (selection and node editing as the
// drawing has them), so that no shape brings anything kept from an earlier
// paint.
inline QImage wholeRepaintOf(DrawControl& reference)
{
    const std::shared_ptr<ShapeGroup> drawing = Document::TheScene;
    DrawingFile::Contents contents;
    DrawingFile::Parse(DrawingFile::Compose(kPageW, kPageH, 0xFFFFFF, drawing->Serialization()), contents);
    auto copy = std::make_shared<ShapeGroup>();
    copy->SetSerialization(contents.SceneValue);
    for (int i = 1; i <= drawing->SceneObjects.Count(); ++i) {
        copy->SceneObjects.Item(i)->SetSelected(drawing->SceneObjects.Item(i)->Selected());
        copy->SceneObjects.Item(i)->SetEditPoint(drawing->SceneObjects.Item(i)->EditPoint());
    }
    Document::TheScene = copy;
    reference.PicCanvas()->Scale(float(Document::ViewXmin), float(Document::ViewYmin), float(Document::ViewXmax),
                                 float(Document::ViewYmax));
    // Twice: a paint finds the surface settings the last one left (a text
    // shape's colours), as the first canvas's paints do.
    reference.RedrawWhole();
    reference.RedrawWhole();
    Document::TheScene = drawing;
    return reference.PicCanvas()->image().copy();
}

// The main window's side: what the model asks of it, and the canvas's
// events as a list of texts.
class Host : public QObject, public MainWindowHooks {
public:
    DrawControl* canvas = nullptr;
    QStringList events;
    int modified = 0;
    int menus = 0;

    void TheCanvas_EnableMenusForSelection() override { ++menus; }
    void SelectArrowTool() override { canvas->SelectTool(1); }
    void ShowModified() override { ++modified; }

    void attach(DrawControl* c)
    {
        canvas = c;
        auto num = [](float v) { return QString::number(double(v)); };
        connect(c, &DrawControl::MouseDown, this, [this, num](short b, short s, float x, float y) {
            events << QStringLiteral("MouseDown %1 %2 %3 %4").arg(b).arg(s).arg(num(x), num(y));
        });
        connect(c, &DrawControl::MouseMove, this, [this, num](short b, short s, float x, float y) {
            events << QStringLiteral("MouseMove %1 %2 %3 %4").arg(b).arg(s).arg(num(x), num(y));
        });
        connect(c, &DrawControl::MouseUp, this, [this, num](short b, short s, float x, float y) {
            events << QStringLiteral("MouseUp %1 %2 %3 %4").arg(b).arg(s).arg(num(x), num(y));
        });
        connect(c, &DrawControl::SetDirty, this, [this] {
            events << QStringLiteral("SetDirty");
            // As the main window does: the drawing is modified, one undo step.
            Document::IsDirty = true;
            Document::SaveUndoState();
        });
        connect(c, &DrawControl::EnableMenusForSelection, this, [this] { events << QStringLiteral("EnableMenusForSelection"); });
        connect(c, &DrawControl::ColorSelected, this, [this](short t, int colour) {
            events << QStringLiteral("ColorSelected %1 %2").arg(t).arg(colour);
        });
        connect(c, &DrawControl::MsgControl, this, [this](const QString& t) { events << QStringLiteral("MsgControl ") + t; });
        connect(c, &DrawControl::EnableMenuText, this, [this](bool on) { events << QStringLiteral("EnableMenuText %1").arg(on); });
        connect(c, &DrawControl::EnableMenuBitMap, this, [this](bool on) { events << QStringLiteral("EnableMenuBitMap %1").arg(on); });
        connect(c, &DrawControl::ZoomChange, this, [this] { events << QStringLiteral("ZoomChange"); });
        connect(c, &DrawControl::SizeCanvas, this, [this](float w, float h) {
            events << QStringLiteral("SizeCanvas %1 %2").arg(double(w)).arg(double(h));
        });
    }
    // The events of one kind, in order.
    QStringList only(const QString& prefix) const { return events.filter(QRegularExpression(QStringLiteral("^") + prefix)); }
};

// A rectangle shape on top of the drawing, as the rectangle tool commits it.
inline Document::ShapePtr addRectangle(int x1 = 10, int y1 = 10, int x2 = 60, int y2 = 40)
{
    auto s = std::make_shared<RectangleShape>();
    s->m_TypeDraw = 4;
    s->SetSerialization(QStringLiteral("IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(1) TypeDraw(4) "
                                       "IsClosed(True) NumPoints(5) X(%1) Y(%2) P(6) X(%3) Y(%2) P(2) X(%3) Y(%4) P(2) "
                                       "X(%1) Y(%4) P(2) X(%1) Y(%2) P(3))")
                            .arg(x1)
                            .arg(y1)
                            .arg(x2)
                            .arg(y2));
    s->MakeTransformation();
    Document::TheScene->SceneObjects.Add(s);
    return s;
}

// The bounding box of a shape's transformed points.
inline QRectF boundOf(Shape& s)
{
    float l = 0, t = 0, r = 0, b = 0;
    s.Bound(l, t, r, b);
    return QRectF(QPointF(l, t), QPointF(r, b));
}

class CanvasFixture : public ::testing::Test {
protected:
    QWidget window;
    DrawControl* canvas = nullptr;
    Host host;
    std::unique_ptr<platform::testing::ScriptedPrompter> prompter;
    QTemporaryDir dir;

    void SetUp() override
    {
        ShapeFactory::Install();
        prompter = std::make_unique<platform::testing::ScriptedPrompter>();
        Document::UnitScaleMode = 3;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        canvas = new DrawControl;
        canvas->setObjectName(QStringLiteral("Canvas"));
        // Two pixels of border on each side around the inner area.
        canvas->setFixedSize(kClientW + 4, kClientH + 4);
        layout->addWidget(canvas);
        host.attach(canvas);
        Document::SetMainWindowHooks(&host);
        platform::PropertyBag bag;
        bag.WriteProperty(QStringLiteral("CanvasWidth"), kPageW, 794);
        bag.WriteProperty(QStringLiteral("CanvasHeight"), kPageH, 1124);
        canvas->ReadProperties(bag);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        surface()->setFocus(Qt::OtherFocusReason);
        host.events.clear();
    }

    void TearDown() override
    {
        Document::SetMainWindowHooks(nullptr);
        modeltest::clearDocumentState();
        ShapeGroup::SetShapeFactory(nullptr);
    }

    platform::Surface* surface() const { return canvas->PicCanvas(); }

    // ---- the user's hand, at page points ----

    QPoint pixel(float x, float y) const { return surface()->toPixel(x, y); }
    void press(float x, float y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        m_buttons |= b;
        m_time += 1000;
        send(QEvent::MouseButtonPress, pixel(x, y), b, m);
    }
    void move(float x, float y, Qt::KeyboardModifiers m = {}) { send(QEvent::MouseMove, pixel(x, y), Qt::NoButton, m); }
    void release(float x, float y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        m_buttons &= ~b;
        send(QEvent::MouseButtonRelease, pixel(x, y), b, m);
    }
    void click(float x, float y, Qt::MouseButton b = Qt::LeftButton)
    {
        move(x, y);
        press(x, y, b);
        release(x, y, b);
    }
    void drag(std::initializer_list<QPointF> path, Qt::MouseButton b = Qt::LeftButton)
    {
        const QPointF* p = path.begin();
        move(float(p->x()), float(p->y()));
        press(float(p->x()), float(p->y()), b);
        for (++p; p != path.end(); ++p) move(float(p->x()), float(p->y()));
        const QPointF last = *(path.end() - 1);
        release(float(last.x()), float(last.y()), b);
    }
    // One wheel notch over the surface: +1 away from the user, -1 toward.
    void wheel(int direction, float x = 0, float y = 0)
    {
        const QPoint p = pixel(x, y);
        QWheelEvent e(QPointF(p), surface()->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface(), &e);
    }

    // ---- what there is ----

    int shapeCount() const { return Document::TheScene ? Document::TheScene->SceneObjects.Count() : 0; }
    QString sceneText() const { return Document::TheScene ? Document::TheScene->Serialization() : QString(); }
    // The surface's pixel at a page point, 0x00RRGGBB.
    QRgb at(float x, float y) const { return surface()->image().pixel(pixel(x, y)) & 0xFFFFFF; }
    QString path(const QString& name) const { return dir.filePath(name); }

private:
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::KeyboardModifiers m)
    {
        QMouseEvent e(type, QPointF(pos), surface()->mapToGlobal(QPointF(pos)), b, m_buttons, m);
        e.setTimestamp(m_time);
        QApplication::sendEvent(surface(), &e);
    }

    Qt::MouseButtons m_buttons;
    quint64 m_time = 1000;
};

// A canvas fixture with a second canvas of the same size and page beside
// the first, only ever repainted whole: what the first must show.
class ReferenceCanvasFixture : public CanvasFixture {
protected:
    QWidget refWindow;
    DrawControl* reference = nullptr;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        auto* layout = new QVBoxLayout(&refWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        reference = new DrawControl;
        reference->setFixedSize(kClientW + 4, kClientH + 4);
        layout->addWidget(reference);
        platform::PropertyBag bag;
        bag.WriteProperty(QStringLiteral("CanvasWidth"), kPageW, 794);
        bag.WriteProperty(QStringLiteral("CanvasHeight"), kPageH, 1124);
        reference->ReadProperties(bag);
        refWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&refWindow));
    }

    void TearDown() override
    {
        delete reference;
        CanvasFixture::TearDown();
    }
};

}
