#pragma once
// A drawing canvas in miniature for driving the shape tools as a user does:
// a form holding the drawing surface (400 x 300 pixels, user scale 1:1 equal
// to the visible world window) and a text box that can take the focus away,
// the canvas's tool selection with its presets, its redraw, and a main window
// that returns to the arrow tool after a commit. Mouse input goes to the
// surface as real Qt mouse events, each press a second after the last so that
// no two presses make a double click.
#include "model/Document.h"
#include "model/DocumentHooks.h"
#include "model/PathShape.h"
#include "model/ShapeGroup.h"
#include "platform/ui/Surface.h"
#include "shapes/EllipseShape.h"
#include "shapes/FreeHandShape.h"
#include "shapes/PolylineShape.h"
#include "shapes/RectangleShape.h"
#include "shapes/RegularPolygonShape.h"
#include "shapes/ShapeFactory.h"
#include "shapes/ShapeWrapper.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace shapetest {

inline constexpr int kWidth = 400;
inline constexpr int kHeight = 300;
inline constexpr int kWhite = 0xFFFFFF;

// The canvas's side of the tools: tool keys and presets, redraw.
class TestCanvas : public CanvasHooks {
public:
    platform::Surface* surface = nullptr;
    QString pattern;
    int redraws = 0;

    platform::Surface* PicCanvas() override { return surface; }
    QString Pattern() const override { return pattern; }
    void SetPattern(const QString& v) override { pattern = v; }
    void NewDraw(bool) override {}
    void PrepareToEdit() override {}

    void Redraw() override
    {
        ++redraws;
        surface->Cls();
        surface->SetDrawStyle(0);
        surface->SetDrawMode(13);
        Document::TheScene->Draw(surface, true);
    }

    void SelectTool(short Key) override
    {
        Document::ToolObject = nullptr; // dropped without a commit
        if (Key != 1 && Key != 2) Document::DeselectAll();
        std::shared_ptr<ShapeWrapper> tool;
        switch (Key) {
        case 3:
        case 4:
        case 7: {
            auto p = std::make_shared<PolylineShape>();
            p->IsClosed = Key == 4;
            tool = p;
            break;
        }
        case 5:
        case 6: tool = std::make_shared<FreeHandShape>(); break;
        case 8:
        case 15: tool = std::make_shared<RectangleShape>(); break;
        case 9: tool = std::make_shared<RegularPolygonShape>(); break;
        case 10: tool = std::make_shared<EllipseShape>(); break;
        default: return;
        }
        ShapeWrapper::ToolPresets& presets = tool->PresetsForSet();
        presets.SetCanvasLook();
        switch (Key) {
        case 3: tool->m_TypeDraw = 0; break;
        case 4: tool->m_TypeDraw = 2; break;
        case 5: tool->m_TypeDraw = 1; break;
        case 6:
            tool->m_TypeDraw = 13;
            presets.m_FillColor = surface->FillColor();
            presets.m_ForeColor = surface->ForeColor();
            presets.m_FillMode = 2;
            presets.m_Blend = 127;
            presets.m_FillStyle = 0;
            break;
        case 7: tool->m_TypeDraw = 12; break;
        case 8: tool->IsBox = true; tool->m_TypeDraw = 4; break;
        case 9: tool->IsBox = true; tool->m_TypeDraw = 3; break;
        case 10: tool->m_TypeDraw = 5; break;
        case 15:
            tool->IsBox = true;
            tool->m_TypeDraw = 10;
            presets.m_DrawStyle = 5;
            presets.m_FillColor = 0;
            presets.m_FillStyle = 0;
            presets.m_FillMode = 0;
            presets.m_Pattern = pattern;
            pattern.clear();
            break;
        }
        Document::ToolObject = tool;
        tool->SetCanvas(surface);
    }
};

class TestMainWindow : public MainWindowHooks {
public:
    TestCanvas* canvas = nullptr;
    int modified = 0;
    void TheCanvas_EnableMenusForSelection() override {}
    void SelectArrowTool() override { canvas->SelectTool(1); }
    void ShowModified() override { ++modified; }
};

class ToolFixture : public ::testing::Test {
protected:
    QWidget window;
    platform::Surface* surface = nullptr;
    QLineEdit* edit = nullptr;
    TestCanvas canvas;
    TestMainWindow mainWindow;

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        surface = new platform::Surface;
        surface->setFixedSize(kWidth, kHeight);
        edit = new QLineEdit;
        layout->addWidget(surface);
        layout->addWidget(edit);
        // The canvas's surface: persistent drawing on a white page, window-text pen.
        surface->SetAutoRedraw(true);
        surface->SetBackColor(kWhite);
        surface->SetForeColor(int(0x80000008));
        surface->Scale(0, 0, kWidth, kHeight);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        surface->setFocus(Qt::OtherFocusReason);

        using namespace Document;
        canvas.surface = surface;
        mainWindow.canvas = &canvas;
        SetCanvasHooks(&canvas);
        SetMainWindowHooks(&mainWindow);
        TheScene = std::make_shared<ShapeGroup>();
        ToolObject = nullptr;
        Selection = ShapeCollection();
        ZoomFactor = 1;
        ViewXmin = ViewYmin = 0;
        ViewXmax = kWidth;
        ViewYmax = kHeight;
        IsDirty = false;
        UndoList = std::make_shared<UndoHistory>();
        UndoIndex = 0;
        SaveUndoState();
        ShapeFactory::Install();
    }

    void TearDown() override
    {
        using namespace Document;
        ToolObject = nullptr;
        SetCanvasHooks(nullptr);
        SetMainWindowHooks(nullptr);
        TheScene = std::make_shared<ShapeGroup>();
        Selection = ShapeCollection();
        UndoList = nullptr;
        UndoIndex = 0;
        IsDirty = false;
        ShapeGroup::SetShapeFactory(nullptr);
    }

    // ---- the user's hand ----

    void press(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        m_buttons |= b;
        m_time += 1000;
        send(QEvent::MouseButtonPress, QPoint(x, y), b, m);
    }
    void move(int x, int y, Qt::KeyboardModifiers m = {}) { send(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, m); }
    void release(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        m_buttons &= ~b;
        send(QEvent::MouseButtonRelease, QPoint(x, y), b, m);
    }
    void click(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        move(x, y, m);
        press(x, y, b, m);
        release(x, y, b, m);
    }
    // Press, move through the points, release at the last.
    void drag(std::initializer_list<QPoint> path, Qt::KeyboardModifiers m = {})
    {
        const QPoint* p = path.begin();
        press(p->x(), p->y(), Qt::LeftButton, m);
        for (++p; p != path.end(); ++p) move(p->x(), p->y(), m);
        const QPoint last = *(path.end() - 1);
        release(last.x(), last.y(), Qt::LeftButton, m);
    }
    void keyUp(Qt::Key key) { QTest::keyRelease(surface, key); }
    // The focus goes to the text box beside the surface.
    void takeFocusAway() { edit->setFocus(Qt::OtherFocusReason); }

    // ---- what happened ----

    int shapeCount() const { return Document::TheScene->SceneObjects.Count(); }
    ShapeGroup::ShapePtr lastShape() const
    {
        const auto& objects = Document::TheScene->SceneObjects;
        return objects.IsEmpty() ? nullptr : objects.Item(objects.Count());
    }
    template <class T>
    std::shared_ptr<T> tool() const
    {
        return std::dynamic_pointer_cast<T>(Document::ToolObject);
    }

private:
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::KeyboardModifiers m)
    {
        QMouseEvent e(type, QPointF(pos), surface->mapToGlobal(QPointF(pos)), b, m_buttons, m);
        e.setTimestamp(m_time);
        QApplication::sendEvent(surface, &e);
    }

    Qt::MouseButtons m_buttons;
    quint64 m_time = 1000;
};

// The raw points of a shape as "x,y:type" items, for comparing with a table.
inline QString pointsText(Shape& shape)
{
    int n = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    shape.ReadPoint(n, x, y, t);
    QStringList items;
    for (int i = 1; i <= n; ++i) items << QStringLiteral("%1,%2:%3").arg(x(i)).arg(y(i)).arg(t(i));
    return items.join(u' ');
}

// The style block a tool's commit writes for the canvas's common presets
// (solid black outline, white fill colour, no fill, fill rule as drawn) and
// the given kind: the text between the record name and the matrix item.
inline QString presetStyleBlock(int typeDraw, int fillMode = 1)
{
    return QStringLiteral(" DrawWidth(1) DrawStyle(0) ForeColor(0) FillColor(16777215) FillColor2(0) FillMode(%1)"
                          " Pattern() Gradient(0) FillStyle(1) TextDraw() TypeDraw(%2) CurrentX(0) CurrentY(0)"
                          " TypeFill(0) Shade(False) ObjLock(False) Blend(0) Bold(False) Charset(0) Italic(False)"
                          " Name() Size(0) Strikethrough(False) Underline(False) Weight(0) Angle(0)\r\n    ")
        .arg(fillMode)
        .arg(typeDraw);
}

}
