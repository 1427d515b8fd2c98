#pragma once
// Palette tests work in the program folder the test main sets up: each test
// starts with no "Default.pal" and an empty "Palette" folder.
#include "panels/PaletteDialog.h"
#include "panels/PaletteFiles.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <gtest/gtest.h>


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
    platform::testing::ScriptedDialogs dialogs;

    using Kind = platform::testing::ScriptedDialogs::Kind;
    // The colours the colour dialogs opened on, and the save dialogs asked for.
    std::vector<int> colourRequests() const
    {
        std::vector<int> out;
        for (const auto& r : dialogs.requests)
            if (r.kind == Kind::Colour) out.push_back(r.colour);
        return out;
    }
    QList<platform::FileRequest> saveRequests() const
    {
        QList<platform::FileRequest> out;
        for (const auto& r : dialogs.requests)
            if (r.kind == Kind::Save) out << r.file;
        return out;
    }
};

}
