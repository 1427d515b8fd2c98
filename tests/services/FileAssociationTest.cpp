// The per-user file association, written into a temporary data folder.
#include "services/FileAssociation.h"

#include "platform/dlg/Prompter.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::testing::ScriptedPrompter;

namespace {

// Points XDG_DATA_HOME at a temporary folder so Register writes there, and keeps the fake program
// in a separate temporary folder. TearDown restores the saved value.
class FileAssociationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && programs.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        // The folder name contains a blank, which exercises the quoting on the Exec line.
        exe = programs.filePath("My Programs/quorvel");
        QDir().mkpath(QFileInfo(exe).path());
        // The program file must exist, because Register refuses a missing program.
        write(exe, "#!/bin/true\n");
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", savedDataHome); }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        f.write(bytes);
    }
    static QString read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The default value of a key under the classes root.
    QString value(const QString& key)
    {
        // Reads the default value through GetBinaryValue with an empty entry name. A missing key
        // reads as "Error", as the later cases show.
        QString path = "HKEY_CLASSES_ROOT\\" + key;
        QString entry;
        return reg.GetBinaryValue(path, entry);
    }
    QStringList lines(const QString& path) { return read(path).split('\n'); }

    QByteArray savedDataHome;
    QTemporaryDir data;
    QTemporaryDir programs;
    QString exe;
    FileAssociation reg;
};

} // namespace

TEST_F(FileAssociationTest, RegisterWritesADesktopEntryAndMimeTypeForTheUser)
{
    EXPECT_NE(value(".qrvl"), "quorvel") << "nothing registered yet";
    // The extension is given without a dot, while desktopFile(".qrvl") names the same file, so the
    // leading dot is optional.
    ASSERT_TRUE(reg.Register("qrvl", "Quorvel", exe, true, exe));

    const QString desktop = data.path() + "/applications/quorvel-qrvl.desktop";
    const QString mime = data.path() + "/mime/packages/quorvel-qrvl.xml";
    EXPECT_EQ(FileAssociation::desktopFile(".qrvl"), desktop);
    const QStringList entry = lines(desktop);
    EXPECT_TRUE(entry.contains("[Desktop Entry]"));
    EXPECT_TRUE(entry.contains("Type=Application"));
    // The program is quoted and the document is passed as %f.
    EXPECT_TRUE(entry.contains("Exec=\"" + exe + "\" %f")) << qPrintable(read(desktop));
    EXPECT_TRUE(entry.contains("MimeType=application/x-quorvel-qrvl;"));
    EXPECT_TRUE(entry.contains("Name=Quorvel"));
    const QString xml = read(mime);
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-quorvel-qrvl\">")) << qPrintable(xml);
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.qrvl\"/>"));
    EXPECT_TRUE(xml.contains("<comment>Quorvel</comment>"));

    // Read back in the layout the start-up check asks for.
    EXPECT_EQ(value(".qrvl"), "quorvel");
    // Capitals find the same class, so extension lookups ignore case.
    EXPECT_EQ(value(".QRVL"), "quorvel");
    EXPECT_EQ(value("quorvel"), "Quorvel");
    EXPECT_EQ(value("quorvel\\shell\\open\\command"), "\"" + exe + "\" %f");
    // An icon argument equal to the program is stored as the program path alone.
    EXPECT_EQ(value("quorvel\\DefaultIcon"), exe);

    // Everything written stays inside the data folder.
    QStringList outside = QDir(programs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Only the program's own folder exists, so nothing was written next to the program.
    EXPECT_EQ(outside, QStringList{"My Programs"});
}

TEST_F(FileAssociationTest, ExecLineQuotesTheProgramWhateverItsName)
{
    const QString odd = programs.filePath("we\"ird $dir 100%/back\\slash`x");
    QDir().mkpath(QFileInfo(odd).path());
    write(odd, "x");
    ASSERT_TRUE(reg.Register(".qrvl", "Quorvel", odd, true, ""));
    const QString expected = "Exec=\"" + programs.path() + "/we\\\\\"ird \\\\$dir 100%%/back\\\\\\\\slash\\\\`x\" %f";
    EXPECT_TRUE(lines(FileAssociation::desktopFile(".qrvl")).contains(expected)) << qPrintable(read(FileAssociation::desktopFile(".qrvl")));
    // The class is the name after the last separator.
    EXPECT_EQ(value(".qrvl"), "slash`x");

    // A program path that cannot stand on one line is refused.
    const QString broken = programs.filePath("line\nbreak");
    write(broken, "x");
    // A newline in the program path is refused, and no desktop file is written.
    EXPECT_FALSE(reg.Register(".brk", "Broken", broken, true, ""));
    EXPECT_FALSE(QFileInfo::exists(FileAssociation::desktopFile(".brk")));
}

TEST_F(FileAssociationTest, IconValue)
{
    const QString picture = programs.filePath("icon.png");
    write(picture, "png");
    struct Case {
        QString icon;
        QString expected;
    };
    // An icon argument that is not an existing file ("App", empty or missing) gives program +
    // ",0". An existing file is stored as given.
    const Case cases[] = {
        {"App", exe + ",0"},
        {"", exe + ",0"},
        {programs.filePath("missing.png"), exe + ",0"},
        {exe, exe},
        {picture, picture},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(reg.Register(".qrvl", "Quorvel", exe, true, c.icon)) << qPrintable(c.icon);
        EXPECT_EQ(value("quorvel\\DefaultIcon"), c.expected) << qPrintable(c.icon);
    }
    // Only a picture is shown as the desktop's icon.
    EXPECT_TRUE(lines(FileAssociation::desktopFile(".qrvl")).contains("Icon=" + picture));
}

TEST_F(FileAssociationTest, OverwriteAndRefusals)
{
    ASSERT_TRUE(reg.Register(".qrvl", "First", exe, false, ""));
    const QString before = read(FileAssociation::desktopFile(".qrvl"));
    EXPECT_FALSE(reg.Register(".qrvl", "Second", exe, false, ""));
    // With overwrite false, a second registration is refused and leaves the file byte for byte the
    // same.
    EXPECT_EQ(read(FileAssociation::desktopFile(".qrvl")), before);
    EXPECT_TRUE(reg.Register(".qrvl", "Second", exe, true, ""));
    EXPECT_EQ(value("quorvel"), "Second");

    // Missing program, empty arguments, names that would leave the folder.
    EXPECT_FALSE(reg.Register(".new", "X", programs.filePath("missing"), true, ""));
    EXPECT_FALSE(reg.Register(".new", "X", "", true, ""));
    EXPECT_FALSE(reg.Register("", "X", exe, true, ""));
    EXPECT_FALSE(reg.Register("../../evil", "X", exe, true, ""));
    EXPECT_FALSE(reg.Register("a/b", "X", exe, true, ""));
    EXPECT_FALSE(QFileInfo::exists(FileAssociation::desktopFile(".new")));
    // The "../../evil" extension must not create anything above the data folder.
    EXPECT_FALSE(QFileInfo::exists(data.path() + "/evil"));
}

TEST_F(FileAssociationTest, UnRegister)
{
    ASSERT_TRUE(reg.Register("qrvl", "Quorvel", exe, true, ""));
    ASSERT_TRUE(reg.Register("qrvx", "Quorvel", exe, true, ""));
    // The class stays while another extension names it.
    EXPECT_FALSE(reg.UnRegister("qrvx"));
    EXPECT_FALSE(QFileInfo::exists(FileAssociation::desktopFile(".qrvx")));
    EXPECT_EQ(value(".qrvx"), "Error");
    EXPECT_EQ(value("quorvel"), "Quorvel");

    EXPECT_TRUE(reg.UnRegister(".qrvl"));
    EXPECT_FALSE(QFileInfo::exists(FileAssociation::desktopFile(".qrvl")));
    EXPECT_FALSE(QFileInfo::exists(FileAssociation::mimeFile(".qrvl")));
    EXPECT_EQ(value(".qrvl"), "Error");
    // Removing the last extension also removes the class.
    EXPECT_EQ(value("quorvel"), "Error");

    // Nothing registered, nothing named.
    EXPECT_FALSE(reg.UnRegister(".qrvl"));
    EXPECT_FALSE(reg.UnRegister(""));
}

TEST_F(FileAssociationTest, GetBinaryValuePaths)
{
    ASSERT_TRUE(reg.Register("qrvl", "Quorvel", exe, true, ""));
    ScriptedPrompter prompter;
    struct Case {
        QString path;
        QString entry;
        QString result;
        QString subKeyAfter;
        bool message;
    };
    // A key under a known root rewrites subKey to the part after the root. A named entry, a
    // non-leaf key or an unknown extension reads as "Error". An unknown root gives "" with the
    // root stripped. A trailing separator, an abbreviated root or a lowercase root gives "",
    // leaves subKey unchanged and shows one style-0 message.
    const Case cases[] = {
        {"HKEY_CLASSES_ROOT\\.qrvl", "", "quorvel", ".qrvl", false},
        {"HKEY_CLASSES_ROOT\\.qrvl", "Content Type", "Error", ".qrvl", false},
        {"HKEY_CLASSES_ROOT\\quorvel\\shell", "", "Error", "quorvel\\shell", false},
        {"HKEY_CLASSES_ROOT\\.none", "", "Error", ".none", false},
        {"HKEY_CLASSES_ROOT", "", "Error", "", false},
        {"HKEY_CURRENT_USER\\Software", "", "Error", "Software", false},
        {"HKEY_NOWHERE\\.qrvl", "", "", ".qrvl", false},
        {"HKEY_CLASSES_ROOT\\.qrvl\\", "", "", "HKEY_CLASSES_ROOT\\.qrvl\\", true},
        {"HKCR\\.qrvl", "", "", "HKCR\\.qrvl", true},
        {"hkey_classes_root\\.qrvl", "", "", "hkey_classes_root\\.qrvl", true},
    };
    for (const Case& c : cases) {
        prompter.requests.clear();
        // An answer is scripted only when a message is expected.
        if (c.message) prompter.answer(platform::mb::OK);
        QString subKey = c.path;
        QString entry = c.entry;
        EXPECT_EQ(reg.GetBinaryValue(subKey, entry), c.result) << qPrintable(c.path);
        EXPECT_EQ(subKey, c.subKeyAfter) << qPrintable(c.path);
        ASSERT_EQ(prompter.requests.size(), c.message ? 1 : 0) << qPrintable(c.path);
        if (c.message) {
            EXPECT_EQ(prompter.requests[0].text, "Incorrect Format:\n\n" + c.path);
            EXPECT_EQ(prompter.requests[0].style, 0);
        }
    }
}

TEST_F(FileAssociationTest, RootKeysAndErrorTexts)
{
    // Handles are compared as int because their high bit is set. Root names match
    // case-sensitively, and an empty name gives 0.
    EXPECT_EQ(reg.GetMainKeyHandle("HKEY_CLASSES_ROOT"), int(0x80000000u));
    EXPECT_EQ(reg.GetMainKeyHandle("HKEY_USERS"), int(0x80000003u));
    EXPECT_EQ(reg.GetMainKeyHandle("HKEY_DYN_DATA"), int(0x80000006u));
    EXPECT_EQ(reg.GetMainKeyHandle("hkey_users"), 0);
    EXPECT_EQ(reg.GetMainKeyHandle(""), 0);

    struct Case {
        int code;
        const char* text;
    };
    // Several codes share a text. Unknown codes are padded so that 7 and -3 fill the same width.
    const Case cases[] = {
        {2, "Bad Key Name"},
        {1010, "Bad Key Name"},
        {1012, "Can't Read Key"},
        {5, "Access to this key is denied"},
        {14, "Out of memory"},
        {87, "Invalid Parameter"},
        {234, "There is more data than the buffer has been allocated to hold."},
        {1015, "The Registry Database is corrupt!"},
        {1011, "Can't Open Key"},
        {1013, "Can't Write Key"},
        {7, "Undefined Error Code:   7"},
        {-3, "Undefined Error Code:  -3"},
    };
    for (const Case& c : cases) EXPECT_EQ(reg.ErrorMsg(c.code), c.text) << c.code;
}
