#pragma once
// Palette tests work in the program folder the test main sets up: each test
// starts with no "Default.pal" and an empty "Palette" folder.
#include "panels/FrmPalette.h"
#include "panels/PaletteFiles.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace palettetest {

inline int rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

// A palette text with CR LF line ends; `lines` follow the header.
inline QByteArray palText(const QByteArray& count, const QList<QByteArray>& lines, const QByteArray& header = "JASC-PAL")
{
    QByteArray out = header + "\r\n0100\r\n" + count + "\r\n";
    for (const QByteArray& l : lines) out += l + "\r\n";
    return out;
}

// n distinct colours: colour k is (k, 255 - k, k / 2).
inline std::vector<int> ramp(int n)
{
    std::vector<int> out;
    for (int k = 0; k < n; ++k) out.push_back(rgb(k % 256, 255 - k % 256, (k / 2) % 256));
    return out;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString inFolder(const QString& name)
{
    return PaletteFiles::PaletteFolder() + QLatin1Char('/') + name;
}

// The colour and save dialogs, answered from queues; every request is kept.
class ScriptedDialogs : public FrmPalette::CommonDialogs {
public:
    ScriptedDialogs() { install(this); }
    ~ScriptedDialogs() override { install(nullptr); }

    std::optional<int> ChooseColor(QWidget*, int initial) override
    {
        colourRequests.push_back(initial);
        if (colours.empty()) {
            ADD_FAILURE() << "unexpected colour dialog";
            return std::nullopt;
        }
        auto c = colours.front();
        colours.pop_front();
        return c;
    }

    std::optional<QString> SavePaletteFile(QWidget*, const QString& folder, const QString& fileName) override
    {
        saveRequests.push_back({folder, fileName});
        if (saves.empty()) {
            ADD_FAILURE() << "unexpected save dialog";
            return std::nullopt;
        }
        auto s = saves.front();
        saves.pop_front();
        return s;
    }

    std::deque<std::optional<int>> colours;
    std::deque<std::optional<QString>> saves;
    std::vector<int> colourRequests;
    std::vector<std::pair<QString, QString>> saveRequests;
};

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(PaletteFiles::DefaultPalettePath());
        QDir(PaletteFiles::PaletteFolder()).removeRecursively();
        QDir().mkpath(PaletteFiles::PaletteFolder());
    }
    void TearDown() override { SetUp(); }

    platform::testing::ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
};

}
