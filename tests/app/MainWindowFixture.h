#pragma once
// The real main window, set up as at start and shown, with scripted message
// boxes and file dialogs, a recorder in place of the desktop's web browser,
// a known colour strip palette, and the user's hand: clicks on toolbar
// buttons and colour cells, presses, moves and releases on the canvas at
// page points, and keys sent to whatever has the focus.
//
// Each test starts from empty settings (no recent files, default units and
// view switches), no "sat.txt" and an empty clipboard.
#include "app/ColorSwatch.h"
#include "app/MainWindow.h"
#include "canvas/DrawControl.h"
#include "canvas/DrawingFile.h"
#include "canvas/PageSizeDialog.h"
#include "model/Document.h"
#include "model/OneBasedArray.h"
#include "model/ShapeGroup.h"
#include "panels/ColorPalette.h"
#include "panels/ImageToolbar.h"
#include "panels/ToolbarWindowMouse.h"
#include "platform/dlg/Prompter.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Shell.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Surface.h"
#include "shapes/RectangleShape.h"
#include "shapes/ShapeFactory.h"
#include "tests/model/DocumentStateReset.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace mainwindowtest {

namespace mb = platform::mb;
using Kind = platform::testing::ScriptedDialogs::Kind;

// 0x00BBGGRR from red, green and blue.
inline int rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

// The colours of the strip's cells 1, 2, 3 ... (cell 0 is "no colour").
inline const std::vector<int>& stripColours()
{
    static const std::vector<int> colours = [] {
        std::vector<int> c{rgb(255, 128, 0), rgb(0, 0, 255), rgb(10, 20, 30)};
        for (int k = 3; k < 40; ++k) c.push_back(rgb(k * 5, 255 - k * 5, k));
        return c;
    }();
    return colours;
}

inline QString programFile(const QString& name)
{
    return platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), name);
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// A rectangle's record as the rectangle tool writes it, in page units.
inline QString rectangleRecord(int x1, int y1, int x2, int y2)
{
    return QStringLiteral("IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(1) TypeDraw(4) "
                          "IsClosed(True) NumPoints(5) X(%1) Y(%2) P(6) X(%3) Y(%2) P(2) X(%3) Y(%4) P(2) "
                          "X(%1) Y(%4) P(2) X(%1) Y(%2) P(3))")
        .arg(x1)
        .arg(y1)
        .arg(x2)
        .arg(y2);
}

// A drawing file holding one rectangle per entry of `boxes` (x1, y1, x2, y2).
inline void writeDrawing(const QString& path, const QList<QRect>& boxes)
{
    QString scene = QStringLiteral("Scene(\r\n");
    for (const QRect& b : boxes)
        scene += QStringLiteral("  RectAngle(") + rectangleRecord(b.left(), b.top(), b.right(), b.bottom()) +
                 QStringLiteral(")\r\n");
    scene += QStringLiteral("  )");
    writeAll(path, DrawingFile::Compose(794, 1124, 0xFFFFFF, scene).toLatin1());
}

// Answers the page-size dialog of File, New from inside its event loop. It
// looks again until the dialog shows, since the commands before it (a save
// with the busy pointer) may run the event loop first.
inline std::shared_ptr<bool> drivePageDialog(bool ok)
{
    auto driven = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [driven, ok, timer, tries] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<PageSizeDialog*>(top); f && f->isVisible()) {
                *driven = true;
                timer->stop();
                timer->deleteLater();
                auto* b = f->findChild<QAbstractButton*>(ok ? QStringLiteral("ComOk") : QStringLiteral("CmdCancel"));
                if (b) QTest::mouseClick(b, Qt::LeftButton);
                if (f->isVisible()) f->reject();
                return;
            }
        }
        if (++*tries > 400) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the page-size dialog is not shown";
        }
    });
    timer->start();
    return driven;
}

class MainWindowFixture : public ::testing::Test {
protected:
    std::unique_ptr<platform::testing::ScriptedPrompter> prompter;
    std::unique_ptr<platform::testing::ScriptedDialogs> dialogs;
    std::unique_ptr<MainWindow> w;
    QTemporaryDir dir;
    // Web addresses and files handed to the desktop.
    QList<QUrl> opened;

    void SetUp() override
    {
        ShapeFactory::Install();
        resetModel();
        for (const char* section : {"MRU", "Main", "MOUSE", "DRAWCONTROL"})
            platform::sys::Settings::remove(QString::fromLatin1(section));
        QFile::remove(programFile(QStringLiteral("sat.txt")));
        QString pal = QStringLiteral("JASC-PAL\r\n0100\r\n%1\r\n").arg(stripColours().size());
        for (int c : stripColours())
            pal += QStringLiteral("%1 %2 %3\r\n").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
        writeAll(programFile(QStringLiteral("Default.pal")), pal.toLatin1());
        platform::sys::Clipboard::clear();
        prompter = std::make_unique<platform::testing::ScriptedPrompter>();
        dialogs = std::make_unique<platform::testing::ScriptedDialogs>();
        platform::sys::Shell::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }

    void TearDown() override
    {
        w.reset();
        platform::sys::Shell::setOpener({});
        dialogs.reset();
        prompter.reset();
        resetModel();
    }

    static void resetModel()
    {
        modeltest::clearDocumentState();
        Document::Wireframe = false;
        Document::SymbolsShown = false;
        Document::UnitScaleMode = 3;
        Document::ZoomFactor = 1;
    }

    // The window as the load makes it, without the second's wait: the
    // set-up, then shown and active, the keyboard focus on the drawing.
    void openWindow()
    {
        w = std::make_unique<MainWindow>();
        w->SetupMainWindow();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        surface()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    // ---- what the window shows ----

    DrawControl* canvas() const { return w->TheCanvas; }
    platform::Surface* surface() const { return w->TheCanvas->PicCanvas(); }
    QAction* item(const char* name) const
    {
        QAction* a = w->MenuItem(QString::fromLatin1(name));
        EXPECT_TRUE(a) << name;
        return a;
    }
    bool enabled(const char* name) const { return item(name) && item(name)->isEnabled(); }
    void trigger(const char* name)
    {
        if (QAction* a = item(name)) a->trigger();
    }
    QString caption() const { return w->windowTitle(); }
    QString panel(int i) const { return w->StatusLine->PanelText(i); }
    int shapeCount() const { return Document::TheScene ? Document::TheScene->SceneObjects.Count() : 0; }
    Document::ShapePtr shape(int i) const { return Document::TheScene->SceneObjects.Item(i); }
    int undoCount() const { return Document::UndoList ? Document::UndoList->Count() : 0; }
    QStringList storedRecentFiles() const
    {
        QStringList out;
        for (int i = 1; i <= 4; ++i) out << platform::sys::Settings::get(QStringLiteral("MRU"), QString::number(i));
        return out;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // ---- the model, as the select tool leaves it ----

    Document::ShapePtr addRectangle(int x1, int y1, int x2, int y2)
    {
        auto s = std::make_shared<RectangleShape>();
        s->SetSerialization(rectangleRecord(x1, y1, x2, y2));
        s->MakeTransformation();
        Document::TheScene->SceneObjects.Add(s);
        return s;
    }
    // The shape becomes the current, selected one, and the window is told.
    void select(const Document::ShapePtr& s)
    {
        canvas()->Obj = s;
        Document::SelectObject(s);
        w->TheCanvas_EnableMenusForSelection();
    }

    // ---- the user's hand ----

    // A real click on toolbar button k: the pointer comes to the button
    // first, as the toolbar only takes clicks on the button under it.
    void clickButton(ImageToolbar* bar, int k, Qt::MouseButton b = Qt::LeftButton)
    {
        const panels::ToolbarRect r = bar->ButtonRect(k);
        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QCursor::setPos(canvas()->mapToGlobal(canvas()->rect().center()));
        QApplication::processEvents();
        QCursor::setPos(bar->mapToGlobal(centre));
        QApplication::processEvents();
        windowmouse::click(bar, centre, b);
        QApplication::processEvents();
    }

    // Colour strip cell `cell` (0 the no-colour cell).
    QPoint cellPoint(int cell) const
    {
        const int size = w->ColorStrip->CellSize();
        return QPoint(cell * size + size / 2, size / 2);
    }
    void clickCell(int cell, Qt::MouseButton b)
    {
        QTest::mouseClick(w->ColorStrip->PicturePalette(), b, {}, cellPoint(cell));
    }
    void pointAtCell(int cell) { QTest::mouseMove(w->ColorStrip->PicturePalette(), cellPoint(cell)); }

    QPoint pixel(float x, float y) const { return surface()->toPixel(x, y); }
    void press(float x, float y, Qt::MouseButton b = Qt::LeftButton)
    {
        m_buttons |= b;
        m_time += 1000;
        // A press on the drawing takes the keyboard focus, as a real one does.
        surface()->setFocus(Qt::MouseFocusReason);
        send(QEvent::MouseButtonPress, pixel(x, y), b);
    }
    void move(float x, float y) { send(QEvent::MouseMove, pixel(x, y), Qt::NoButton); }
    void release(float x, float y, Qt::MouseButton b = Qt::LeftButton)
    {
        m_buttons &= ~b;
        send(QEvent::MouseButtonRelease, pixel(x, y), b);
    }
    void drag(QPointF from, QPointF to)
    {
        move(float(from.x()), float(from.y()));
        press(float(from.x()), float(from.y()));
        move(float((from.x() + to.x()) / 2), float((from.y() + to.y()) / 2));
        move(float(to.x()), float(to.y()));
        release(float(to.x()), float(to.y()));
    }
    void click(float x, float y)
    {
        move(x, y);
        press(x, y);
        release(x, y);
    }
    // A rectangle drawn with the palette's rectangle button and the mouse:
    // dragged, then committed by a click away from it.
    void drawRectangle(QPointF from, QPointF to)
    {
        clickButton(w->drawToolbar, 8);
        drag(from, to);
        click(float(std::max(from.x(), to.x()) + 150), float(std::max(from.y(), to.y()) + 150));
    }

    // The shape's first point, on its outline wherever the shape was put.
    static QPointF onOutline(const Document::ShapePtr& s)
    {
        int n = 0;
        OneBasedArray<float> x, y;
        OneBasedArray<unsigned char> t;
        s->ReadTrPoint(n, x, y, t);
        return n > 0 ? QPointF(x(1), y(1)) : QPointF();
    }
    // The shape made the current one with the arrow tool.
    void pick(const Document::ShapePtr& s)
    {
        clickButton(w->drawToolbar, 1);
        const QPointF p = onOutline(s);
        click(float(p.x()), float(p.y()));
        ASSERT_EQ(canvas()->Obj, s);
    }

    // A key pressed and released where the keyboard focus is.
    void key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        // A modal dialog that has closed leaves no active window here, where
        // a desktop gives the activation back to the window under it.
        if (!QApplication::activeWindow()) {
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, k, m);
    }

private:
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton b)
    {
        QMouseEvent e(type, QPointF(pos), surface()->mapToGlobal(QPointF(pos)), b, m_buttons, Qt::NoModifier);
        e.setTimestamp(m_time);
        QApplication::sendEvent(surface(), &e);
    }

    Qt::MouseButtons m_buttons;
    quint64 m_time = 1000;
};

}
