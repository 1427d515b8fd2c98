#pragma once
// A fill panel in a private program folder, with scripted colour and file
// dialogs and message boxes, and helpers to write pattern bitmaps.
#include "panels/FillPanel.h"
#include "panels/FillPanelDialog.h"

#include "model/Document.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/ui/Surface.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace filltest {

// Answers colour dialogs from a queue; an empty queue counts as cancel.
struct ScriptedColors : ColorDialogHooks {
    QList<int> answers;
    int asked = 0;
    int lastOffered = -1;
    bool ChooseColor(QWidget*, bool, int& colour) override
    {
        ++asked;
        lastOffered = colour;
        if (answers.isEmpty())
            return false;
        colour = answers.takeFirst();
        return true;
    }
};

inline QRgb rgbOf(int c)
{
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline int colourOf(QRgb p)
{
    return qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
}

struct RaisedApply {
    int count = 0;
    short typeFill = 0, fillStyle = 0, typeGradient = 0, blend = 0;
    int color1 = 0, color2 = 0;
    QString pattern;
};

class FillPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        previousProgram = qgetenv("QUORVEL_PROGRAM_DIR");
        qputenv("QUORVEL_PROGRAM_DIR", program.path().toLocal8Bit());
        Document::SetColorDialogHooks(&colours);
        // Tests bring their own bitmaps; an existing folder gets none added.
        QDir().mkpath(patternFolder());
    }
    void TearDown() override
    {
        panel.reset();
        Document::SetColorDialogHooks(nullptr);
        FillPanelDialog::SetOpenDialog({});
        qputenv("QUORVEL_PROGRAM_DIR", previousProgram);
    }

    QString patternFolder() const { return program.path() + "/Pattern"; }

    // An 8x8 (or other size) bitmap whose pixel (x, y) has the colour of cell(x, y).
    template <class Cell>
    void writePattern(const QString& name, Cell cell, int w = 8, int h = 8)
    {
        QDir().mkpath(patternFolder());
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, rgbOf(cell(x, y)));
        ASSERT_TRUE(img.save(patternFolder() + "/" + name, "BMP"));
    }

    FillPanel& make()
    {
        panel = std::make_unique<FillPanel>();
        QObject::connect(panel.get(), &FillPanel::Apply,
                         [this](short& tf, short& fs, int& c1, int& c2, QString& p, short& tg, short& b) {
                             raised = {raised.count + 1, tf, fs, tg, b, c1, c2, p};
                         });
        return *panel;
    }

    template <class T = QWidget>
    T* child(const char* name)
    {
        auto* w = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    platform::Surface* surface(const char* name) { return child<platform::Surface>(name); }
    void click(const char* name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }
    // A list entry chosen by the user.
    void choose(const char* list, int index) { child<QComboBox>(list)->setCurrentIndex(index); }

    QTemporaryDir program;
    QByteArray previousProgram;
    ScriptedColors colours;
    platform::testing::ScriptedPrompter prompter;
    std::unique_ptr<FillPanel> panel;
    RaisedApply raised;
};

}
