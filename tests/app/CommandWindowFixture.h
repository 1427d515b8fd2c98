#pragma once
// The real main window, set up as at start-up, with scripted dialogs and
// message boxes, a picture shape to run effects on, and the user's hand on
// the canvas at page points.
#include "app/MainWindow.h"
#include "canvas/DrawControl.h"
#include "effects/FilterEngine.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "platform/gdi/Picture.h"
#include "platform/print/Printer.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/ui/Surface.h"
#include "shapes/RectangleShape.h"
#include "shapes/ShapeFactory.h"
#include "tests/model/DocumentStateReset.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace apptest {

class CommandWindowFixture : public ::testing::Test {
protected:
    std::unique_ptr<platform::testing::ScriptedPrompter> prompter;
    std::unique_ptr<platform::testing::ScriptedDialogs> dialogs;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;

    void SetUp() override
    {
        ShapeFactory::Install();
        prompter = std::make_unique<platform::testing::ScriptedPrompter>();
        dialogs = std::make_unique<platform::testing::ScriptedDialogs>();
        Document::UnitScaleMode = 3;
        window = std::make_unique<MainWindow>();
        window->SetupMainWindow();
        window->resize(900, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        FilterEngine::SetYieldHook({});
        FilterEngine::SetRandomSource(nullptr);
        platform::Printer::setPdfOutput(QString());
        platform::Printer::setPrinterNamesForTests(std::nullopt);
        modeltest::clearDocumentState();
        ShapeGroup::SetShapeFactory(nullptr);
    }

    DrawControl& canvas() const { return *window->TheCanvas; }
    void trigger(const char* name) const
    {
        QAction* item = window->MenuItem(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // A picture shape holding the image, made the current shape, in a fresh
    // undo history.
    Document::ShapePtr addPictureShape(const QImage& image)
    {
        auto s = std::make_shared<RectangleShape>();
        s->m_TypeDraw = 10;
        s->SetSerialization(QStringLiteral("IsBox(True) RectAngle( DrawWidth(1) ForeColor(0) FillStyle(0) TypeDraw(10) "
                                           "IsClosed(True) NumPoints(5) X(20) Y(20) P(6) X(120) Y(20) P(2) X(120) Y(100) "
                                           "P(2) X(20) Y(100) P(2) X(20) Y(20) P(3))"));
        s->MakeTransformation();
        s->SetPicture(platform::gdi::Picture::fromImage(image));
        Document::TheScene->SceneObjects.Add(s);
        canvas().Obj = s;
        canvas().PrepareToEdit();
        Document::IsDirty = false;
        return s;
    }

    // The first picture shape of the drawing, as undo may have rebuilt it.
    Document::ShapePtr pictureShape() const
    {
        for (const Document::ShapePtr& s : Document::TheScene->SceneObjects)
            if (s->TypeDraw() == 10) return s;
        return nullptr;
    }

    // A drag on the canvas's surface between two page points.
    void drag(QPointF from, QPointF to)
    {
        platform::Surface* s = canvas().PicCanvas();
        const QPoint a = s->toPixel(float(from.x()), float(from.y()));
        const QPoint b = s->toPixel(float(to.x()), float(to.y()));
        send(s, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
        send(s, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        send(s, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        send(s, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        send(s, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }

private:
    void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), b, held, Qt::NoModifier);
        e.setTimestamp(m_time += 1000);
        QApplication::sendEvent(w, &e);
    }
    quint64 m_time = 1000;
};

// A small picture with something in every channel, so that every effect has
// something to change.
inline QImage samplePicture(int w = 12, int h = 10)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 23 + y * 5) % 256, (y * 27 + 40) % 256, (x * y * 7 + 9) % 256));
    return img;
}

}
