#include "fuzz/DrawingSeeds.h"

#include "canvas/DrawControl.h"
#include "model/Document.h"
#include "model/DocumentHooks.h"
#include "model/ShapeGroup.h"
#include "panels/RecordInsertHooks.h"
#include "panels/SymbolPicker.h"
#include "panels/SymbolsWindow.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/Surface.h"
#include "shapes/EditTextDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace fuzz {

namespace {

using ShapePtr = Document::ShapePtr;

// The page and the canvas's inner area: the whole page extents fill the
// surface at one page unit per pixel, so every point below lands where it says.
constexpr int kPageW = 500;
constexpr int kPageH = 200;
constexpr int kClientW = 700;
constexpr int kClientH = 400;

// The picture the picture tool places and the picture fill names: a bare
// name in the session's working folder, so the files do not carry the
// temporary folder's name and come out the same on every run.
const QString kPictureFile = QStringLiteral("picture.bmp");

// The main window's side of the canvas: the arrow tool after a commit, and
// an undo step for every change, as the real window takes them.
class Host : public MainWindowHooks {
public:
    DrawControl* canvas = nullptr;
    void TheCanvas_EnableMenusForSelection() override {}
    void SelectArrowTool() override { canvas->SelectTool(1); }
    void ShowModified() override {}
};

// Everything of the document state and the registrations that a session
// changes, put back when it ends.
class SavedState {
public:
    SavedState()
        : m_scene(Document::TheScene), m_tool(Document::ToolObject), m_selection(Document::Selection),
          m_undo(Document::UndoList), m_undoIndex(Document::UndoIndex), m_zoom(Document::ZoomFactor),
          m_view{Document::ViewXmin, Document::ViewXmax, Document::ViewYmin, Document::ViewYmax},
          m_unit(Document::UnitScaleMode), m_symbols(Document::SymbolsShown), m_dirty(Document::IsDirty),
          m_canvas(Document::TheCanvas()), m_mainWindow(Document::MainWindow()), m_insert(RecordInsert::Hooks()),
          m_folder(QDir::currentPath())
    {
    }
    ~SavedState()
    {
        QDir::setCurrent(m_folder);
        Document::SetCanvasHooks(m_canvas);
        Document::SetMainWindowHooks(m_mainWindow);
        RecordInsert::SetHooks(m_insert);
        Document::TheScene = m_scene;
        Document::ToolObject = m_tool;
        Document::Selection = m_selection;
        Document::UndoList = m_undo;
        Document::UndoIndex = m_undoIndex;
        Document::ZoomFactor = m_zoom;
        Document::ViewXmin = m_view[0];
        Document::ViewXmax = m_view[1];
        Document::ViewYmin = m_view[2];
        Document::ViewYmax = m_view[3];
        Document::UnitScaleMode = m_unit;
        Document::SymbolsShown = m_symbols;
        Document::IsDirty = m_dirty;
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    std::shared_ptr<ShapeGroup> m_scene;
    ShapePtr m_tool;
    Document::ShapeCollection m_selection;
    std::shared_ptr<UndoHistory> m_undo;
    short m_undoIndex;
    float m_zoom;
    int m_view[4];
    short m_unit;
    bool m_symbols;
    bool m_dirty;
    CanvasHooks* m_canvas;
    MainWindowHooks* m_mainWindow;
    RecordInsertHooks* m_insert;
    QString m_folder;
};

// The canvas in a window, and a user's hand on it at page points.
class Session {
public:
    explicit Session(const QImage& picture)
    {
        // The session's canvas is the one the model and the panels talk to.
        Document::SetCanvasHooks(nullptr);
        RecordInsert::SetHooks(nullptr);
        QDir::setCurrent(m_folder.path());
        picture.save(kPictureFile, "BMP");

        Document::UnitScaleMode = 3;
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_canvas = new DrawControl;
        m_canvas->setFixedSize(kClientW + 4, kClientH + 4); // two pixels of border each side
        layout->addWidget(m_canvas);
        m_host.canvas = m_canvas;
        Document::SetMainWindowHooks(&m_host);
        QObject::connect(m_canvas, &DrawControl::SetDirty, [] {
            Document::IsDirty = true;
            Document::SaveUndoState();
        });
        platform::PropertyBag bag;
        bag.WriteProperty(QStringLiteral("CanvasWidth"), kPageW, 794);
        bag.WriteProperty(QStringLiteral("CanvasHeight"), kPageH, 1124);
        m_canvas->ReadProperties(bag);
        m_window.show();
        QApplication::processEvents();
    }

    DrawControl& canvas() { return *m_canvas; }

    // A new drawing on a page of this colour.
    void newDrawing(int pageColour)
    {
        m_canvas->SetBackColor(pageColour);
        m_canvas->NewDraw(false);
    }

    // The drawing as the canvas saves it.
    QByteArray save()
    {
        const QString file = m_folder.filePath(QStringLiteral("seed.qrvl"));
        if (!m_canvas->SaveDraw(file, QStringLiteral("seed.qrvl"))) return QByteArray();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // ---- the tools ----

    // Polyline (3), free polygon (4) or curve (7): a click per point, then the
    // right button ends the shape.
    ShapePtr clickPoints(short tool, std::initializer_list<QPointF> points)
    {
        const int before = shapeCount();
        m_canvas->SelectTool(tool);
        for (const QPointF& p : points) click(p, Qt::LeftButton);
        click(*(points.end() - 1), Qt::RightButton);
        return added(before);
    }

    // Free-hand line (5), brush stroke (6), regular polygon (9), ellipse (10)
    // or a picture (15): one drag.
    ShapePtr drag(short tool, std::initializer_list<QPointF> path, Qt::KeyboardModifiers keys = {})
    {
        const int before = shapeCount();
        m_canvas->SelectTool(tool);
        dragAlong(path, keys);
        return added(before);
    }

    // A rectangle: the box dragged, then a click away from its corners.
    ShapePtr rectangle(QPointF from, QPointF to)
    {
        const int before = shapeCount();
        m_canvas->SelectTool(8);
        dragAlong({from, to});
        click(QPointF(kPageW + 50, kPageH + 50), Qt::LeftButton);
        return added(before);
    }

    // The picture file placed in the box the user drags.
    ShapePtr picture(QPointF from, QPointF to)
    {
        const int before = shapeCount();
        m_canvas->ImportPicture(kPictureFile);
        dragAlong({from, to});
        return added(before);
    }

    // A text typed into the Edit Text dialog that a click with the text tool opens.
    ShapePtr text(QPointF at, const QString& typed)
    {
        const int before = shapeCount();
        m_canvas->SelectTool(11);
        answerTextDialog(typed, 20);
        click(at, Qt::LeftButton);
        return added(before);
    }

    // A symbol of the symbols window, inserted with its button.
    ShapePtr symbol(const QString& character)
    {
        const int before = shapeCount();
        SymbolsWindow window;
        window.show();
        QApplication::processEvents();
        window.Picker()->SetSymbol(character);
        if (auto* insert = window.findChild<QPushButton*>(QStringLiteral("CommandInsert"))) insert->click();
        return added(before);
    }

    // ---- the current shape ----

    // Picked as the select tool picks it: the current shape, and selected.
    void pick(const ShapePtr& shape)
    {
        m_canvas->DeselectAll();
        if (!shape) return;
        m_canvas->Obj = shape;
        Document::SelectObject(shape);
    }

private:
    int shapeCount() const { return Document::TheScene ? Document::TheScene->SceneObjects.Count() : 0; }
    ShapePtr added(int before) const
    {
        const int n = shapeCount();
        return n > before ? Document::TheScene->SceneObjects.Item(n) : nullptr;
    }

    platform::Surface& surface() const { return *m_canvas->PicCanvas(); }

    void send(QEvent::Type type, QPointF page, Qt::MouseButton button, Qt::KeyboardModifiers keys)
    {
        const QPointF pos(surface().toPixel(page.x(), page.y()));
        QMouseEvent e(type, pos, surface().mapToGlobal(pos), button, m_buttons, keys);
        e.setTimestamp(m_time);
        QApplication::sendEvent(&surface(), &e);
    }
    void press(QPointF p, Qt::MouseButton b, Qt::KeyboardModifiers keys = {})
    {
        m_buttons |= b;
        m_time += 1000; // no two presses make a double click
        send(QEvent::MouseButtonPress, p, b, keys);
    }
    void move(QPointF p, Qt::KeyboardModifiers keys = {}) { send(QEvent::MouseMove, p, Qt::NoButton, keys); }
    void release(QPointF p, Qt::MouseButton b, Qt::KeyboardModifiers keys = {})
    {
        m_buttons &= ~b;
        send(QEvent::MouseButtonRelease, p, b, keys);
    }
    void click(QPointF p, Qt::MouseButton b)
    {
        move(p);
        press(p, b);
        release(p, b);
    }
    void dragAlong(std::initializer_list<QPointF> path, Qt::KeyboardModifiers keys = {})
    {
        const QPointF* p = path.begin();
        move(*p, keys);
        press(*p, Qt::LeftButton, keys);
        for (++p; p != path.end(); ++p) move(*p, keys);
        release(*(path.end() - 1), Qt::LeftButton, keys);
    }

    // The dialog is modal: the answer waits for its event loop, and looks again
    // until it is there.
    static void answerTextDialog(const QString& typed, int triesLeft)
    {
        QTimer::singleShot(0, [typed, triesLeft] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<EditTextDialog*>(w);
                if (!dialog || !dialog->isVisible()) continue;
                auto* box = dialog->findChild<QTextEdit*>(QStringLiteral("TextBox"));
                auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOk"));
                if (!box || !ok) {
                    dialog->reject();
                    return;
                }
                box->setPlainText(typed);
                ok->click();
                return;
            }
            if (triesLeft > 0) answerTextDialog(typed, triesLeft - 1);
        });
    }

    SavedState m_saved;
    QTemporaryDir m_folder;
    Host m_host; // outlives the canvas, which may still call it on its way out
    QWidget m_window;
    DrawControl* m_canvas = nullptr;
    Qt::MouseButtons m_buttons;
    quint64 m_time = 1000;
};

// The pen of the current shape.
void pen(DrawControl& c, int colour, short width, short dash)
{
    c.SetForeColor(colour);
    c.SetDrawWidth(width);
    c.SetDrawStyle(dash);
}

// The fill panel's choices for the current shape, applied as it applies them.
void fillColour(DrawControl& c, short style, int colour, short blend = 0)
{
    c.SetFillStyle(style);
    c.SetFillColor(colour);
    c.SetBlend(blend);
}
void fillGradient(DrawControl& c, int colour1, int colour2, short kind, short blend = 0)
{
    c.SetFillStyle(FillStyle::GradientFill);
    c.SetFillColor(colour1);
    c.SetFillColor2(colour2);
    c.SetGradient(kind);
    c.SetBlend(blend);
}
void fillPattern(DrawControl& c, short style, const QString& name)
{
    c.SetFillStyle(style);
    c.SetPattern(name);
    c.SetBlend(0);
}

// The current shape turned and stretched about its box, as the transform panel does it.
void transform(DrawControl& c, float angle, float scaleX, float scaleY)
{
    if (!c.Obj) return;
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    c.Obj->Bound(xmin, ymin, xmax, ymax);
    c.RotateSelection(angle, xmin, ymin, xmax, ymax);
    c.ScaleSelection(scaleX, scaleY);
}

// A group of the shapes, in place of them, on top of the drawing; the
// program has no command for it, but drawings from elsewhere hold groups.
std::shared_ptr<ShapeGroup> group(std::initializer_list<ShapePtr> shapes)
{
    auto g = std::make_shared<ShapeGroup>();
    Document::ShapeCollection moved;
    for (const ShapePtr& s : shapes) {
        if (!s) continue;
        g->SceneObjects.Add(s);
        moved.Add(s);
    }
    Document::TheScene->RemoveObjects(moved);
    Document::TheScene->SceneObjects.Add(g);
    return g;
}

} // namespace

std::vector<std::pair<QString, QByteArray>> DrawingSeeds(const QImage& picture)
{
    std::vector<std::pair<QString, QByteArray>> out;
    Session s(picture);
    DrawControl& c = s.canvas();
    auto keep = [&](const char* name) {
        const QByteArray file = s.save();
        if (!file.isEmpty()) out.emplace_back(QLatin1String(name), file);
    };

    // Lines: the click tools and the free-hand line, with every dash style.
    s.newDrawing(0xFFFFFF);
    s.pick(s.clickPoints(3, {{20, 20}, {120, 40}, {60, 90}, {150, 120}}));
    pen(c, 0x0000FF, 3, DrawStyle::Dash);
    s.pick(s.clickPoints(7, {{200, 30}, {260, 110}, {330, 40}}));
    pen(c, 0xFF0000, 1, DrawStyle::Dot);
    s.pick(s.drag(5, {{30, 150}, {40, 140}, {50, 160}, {60, 135}, {70, 170}, {80, 145}, {90, 165}, {100, 140},
                      {110, 160}, {120, 150}, {130, 170}, {140, 155}, {150, 165}}));
    pen(c, 0x008000, 2, DrawStyle::DashDot);
    // A star crossing itself, where the fill rule shows; locked once it is done.
    s.pick(s.clickPoints(4, {{400, 20}, {430, 110}, {360, 50}, {440, 50}, {370, 110}}));
    pen(c, 0x800080, 1, DrawStyle::DashDotDot);
    fillColour(c, FillStyle::DiagonalCross, 0x00C0FF);
    c.SetObjFillMode(FillMode::Winding);
    c.SetLockObject(true);
    c.DeselectAll();
    keep("seed-lines");

    // Boxes: rectangle, ellipse, circle and regular polygon, filled with colour,
    // gradients and a pattern; the polygon turned and stretched.
    s.newDrawing(0xE0F0FF);
    s.pick(s.rectangle({20, 20}, {120, 80}));
    fillColour(c, FillStyle::Solid, 0x99CCFF, 64);
    s.pick(s.drag(10, {{150, 20}, {200, 50}, {260, 90}}));
    fillGradient(c, 0xFF0000, 0x00FFFF, 1);
    s.pick(s.drag(10, {{300, 20}, {330, 60}, {360, 90}}, Qt::ControlModifier));
    fillGradient(c, 0x00FF00, 0x0000FF, 7, 200);
    pen(c, 0x404040, 4, DrawStyle::Solid);
    s.pick(s.drag(9, {{80, 150}, {100, 140}, {120, 130}}));
    fillPattern(c, FillStyle::PatternBitmap, QStringLiteral("Bricks.bmp"));
    transform(c, 30, 150, 80);
    s.pick(s.rectangle({300, 110}, {420, 180}));
    fillColour(c, FillStyle::HorizontalLine, 0x0080FF);
    c.DeselectAll();
    keep("seed-boxes");

    // A brush stroke, which blends its colours as it is drawn.
    s.newDrawing(0xFFFFFF);
    c.SetFillColor(0x3366CC);
    c.SetForeColor(0x000080);
    s.drag(6, {{40, 60}, {70, 50}, {100, 70}, {130, 55}, {160, 80}, {190, 60}});
    keep("seed-brush");

    // A text and a symbol from a symbol font.
    s.newDrawing(0xFFFFFF);
    s.pick(s.text({30, 40}, QStringLiteral("Qv")));
    fillColour(c, FillStyle::VerticalLine, 0x0000C0);
    s.pick(s.symbol(QStringLiteral("J")));
    fillColour(c, FillStyle::UpwardDiagonal, 0x00A000);
    c.DeselectAll();
    keep("seed-text");

    // A picture placed from a file, and a box filled with the same picture.
    s.newDrawing(0xFFFFFF);
    s.pick(s.picture({20, 20}, {48, 40}));
    s.pick(s.rectangle({80, 20}, {180, 90}));
    fillPattern(c, FillStyle::PictureFill, kPictureFile);
    c.DeselectAll();
    keep("seed-picture");

    // Groups two deep around shapes with the hatches not used above.
    s.newDrawing(0xF0F0F0);
    const ShapePtr box = s.rectangle({20, 20}, {100, 70});
    s.pick(box);
    fillColour(c, FillStyle::DownwardDiagonal, 0x808000);
    const ShapePtr oval = s.drag(10, {{120, 20}, {200, 80}});
    s.pick(oval);
    fillColour(c, FillStyle::Cross, 0x008080, 100);
    const ShapePtr line = s.clickPoints(3, {{20, 120}, {200, 150}});
    c.DeselectAll();
    const auto inner = group({oval, line});
    group({box, inner});
    keep("seed-groups");

    return out;
}

}
