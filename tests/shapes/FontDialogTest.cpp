// The "Edit Text" dialog driven through its real widgets with QTest while it
// runs modally: what OK and Cancel hand back, the size list, typed sizes and
// names, the toolbar, and a passed font and alignment shown as they are.
#include "shapes/EditTextDialog.h"

#include "TextDialogDriver.h"

#include "platform/Runtime.h"
#include "platform/text/Fonts.h"

#include <gtest/gtest.h>

using platform::text::StdFont;
using texttest::typeInto;
using Controls = texttest::DialogControls;

namespace {

// Calls ShowForm with `drive` working the dialog once it is up.
bool runDialog(StdFont& font, QString& txt, short& align, const std::function<void(Controls&)>& drive)
{
    // The driver is registered before ShowForm because ShowForm does not return until the dialog
    // is closed, and only the `drive` callback closes it. `*driven` is read afterwards to confirm
    // the callback actually ran. The final check confirms that no dialog is left on screen once
    // ShowForm has returned.
    const auto driven = texttest::driveNextDialog(drive);
    // ShowForm reports true for Cancel or Escape and false for OK, as the tests below rely on;
    // `font`, `txt` and `align` are passed by reference and carry the result back.
    const bool cancelled = EditTextDialog::ShowForm(font, txt, align);
    EXPECT_TRUE(*driven);
    EXPECT_EQ(texttest::shownDialog(), nullptr);
    return cancelled;
}

StdFont arial(double size)
{
    StdFont f;
    f.SetName(QStringLiteral("Arial"));
    f.SetSize(size);
    return f;
}

}

TEST(FontDialog, BuiltWithTheNamedControlsAndTheSizeList)
{
    StdFont font = arial(20);
    QString txt;
    short align = 0;
    runDialog(font, txt, align, [](Controls& c) {
        EXPECT_EQ(c.form->windowTitle(), "Edit Text");
        // The dialog opens at a fixed size of 443 by 301, which is checked exactly.
        EXPECT_EQ(c.form->size(), QSize(443, 301));
        QStringList sizes;
        for (int i = 0; i < c.size->count(); ++i)
            sizes.append(c.size->itemText(i));
        // There are 22 fixed entries, so index 11 is "20" and index 12 is "22"; later tests pick
        // entries by these positions.
        EXPECT_EQ(sizes, QStringList({"5", "6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24",
                                      "26", "28", "36", "48", "72", "100", "200", "300"}));
        QStringList names;
        for (int i = 0; i < c.name->count(); ++i)
            names.append(c.name->itemText(i));
        // The name box holds exactly the installed families, in the order `families()` gives them.
        EXPECT_EQ(names, platform::text::families());
        EXPECT_EQ(c.name->toolTip(), "Font Name");
        EXPECT_EQ(c.size->toolTip(), "Font Size");
        const char* keys[] = {"TextLeft", "TextCenter", "TextRight", "Bold", "Italic", "Underline", "Strikethru"};
        for (const char* key : keys)
            EXPECT_NE(c.button(key), nullptr) << key;
        EXPECT_EQ(c.button("TextCenter")->toolTip(), "Align Text Center");
        // OK is not the default button.
        EXPECT_FALSE(c.ok->isDefault());
        QTest::mouseClick(c.cancel, Qt::LeftButton);
    });
}

TEST(FontDialog, CancelRoundsTheSizeAndChangesNothingElse)
{
    struct Case {
        double size;
        int selected; // index in the size list, -1 none
        const char* shown;
    };
    // Each case passes a size and checks what the size box shows. 20.5 rounds half to even to 20,
    // which is index 11; 21.5 rounds to 22, which is index 12. 13 is not in the list, so nothing
    // is selected (-1), but the box still shows "13".
    const Case cases[] = {{20.5, 11, "20"}, {21.5, 12, "22"}, {13, -1, "13"}, {20, 11, "20"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        StdFont font = arial(k.size);
        font.SetItalic(true);
        font.SetWeight(700);
        font.SetCharset(2);
        QString txt = QStringLiteral("keep me");
        short align = 7;
        // A typed word and an Underline click happen before Cancel, to show that neither reaches
        // `txt`, `align` or the font.
        const bool cancelled = runDialog(font, txt, align, [&](Controls& c) {
            EXPECT_EQ(c.size->currentIndex(), k.selected);
            EXPECT_EQ(c.size->currentText(), k.shown);
            QTest::keyClicks(c.text, "typed");
            QTest::mouseClick(c.button("Underline"), Qt::LeftButton);
            QTest::mouseClick(c.cancel, Qt::LeftButton);
        });
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(txt, "keep me");
        EXPECT_EQ(align, 7);
        // Even on Cancel, the font comes back with its size rounded half to even (20.5 gives 20,
        // 21.5 gives 22). The other fields stay as they were passed.
        StdFont expected = arial(platform::rt::roundHalfEven(k.size));
        expected.SetItalic(true);
        expected.SetWeight(700);
        expected.SetCharset(2);
        EXPECT_TRUE(font == expected);
    }
}

TEST(FontDialog, EscapeCancels)
{
    StdFont font = arial(12);
    QString txt = QStringLiteral("t");
    short align = 1;
    // Escape in the text box ends the dialog the same way Cancel does: the return value is true
    // and the text is unchanged.
    EXPECT_TRUE(runDialog(font, txt, align, [](Controls& c) { QTest::keyClick(c.text, Qt::Key_Escape); }));
    EXPECT_EQ(txt, "t");
}

TEST(FontDialog, OkReturnsThePassedFontStyleAndAlignmentUntouched)
{
    StdFont font;
    font.SetName(QStringLiteral("Liberation Serif"));
    font.SetSize(14);
    font.SetItalic(true);
    font.SetBold(true);
    font.SetUnderline(true);
    font.SetCharset(2);
    // The CRLF line break is shown as a single "\n" in the text box, and OK turns it back into
    // "\r\n".
    QString txt = QStringLiteral("first\r\nsecond");
    // Alignment 2 opens with TextCenter checked, which ties 2 to centre.
    short align = 2;
    const StdFont passed = font;
    const bool cancelled = runDialog(font, txt, align, [](Controls& c) {
        EXPECT_EQ(c.name->currentText(), "Liberation Serif");
        EXPECT_EQ(c.text->toPlainText(), "first\nsecond");
        EXPECT_TRUE(c.button("TextCenter")->isChecked());
        EXPECT_FALSE(c.button("TextLeft")->isChecked());
        EXPECT_TRUE(c.button("Bold")->isChecked());
        EXPECT_TRUE(c.button("Italic")->isChecked());
        EXPECT_TRUE(c.button("Underline")->isChecked());
        EXPECT_FALSE(c.button("Strikethru")->isChecked());
        EXPECT_TRUE(c.text->font().italic());
        EXPECT_EQ(c.form->TextAlignment(), 2);
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    EXPECT_FALSE(cancelled);
    // OK with no edits hands back a font equal to the one passed, including charset and underline.
    EXPECT_TRUE(font == passed);
    EXPECT_EQ(txt, "first\r\nsecond");
    EXPECT_EQ(align, 2);
}

TEST(FontDialog, ToolbarSetsAlignmentAndStyles)
{
    struct Case {
        const char* clicks[3];
        short align;
        bool bold, italic, underline, strike;
    };
    // Alignment codes are Left 0, Right 1 and Center 2, and the last click wins. Style buttons
    // toggle, so clicking Bold twice clears it again. The weight follows bold: 700 when set, 400
    // when not.
    const Case cases[] = {
        {{"TextRight", nullptr, nullptr}, 1, false, false, false, false},
        {{"TextCenter", "Italic", nullptr}, 2, false, true, false, false},
        {{"TextRight", "TextLeft", "Strikethru"}, 0, false, false, false, true},
        {{"Bold", "Underline", nullptr}, 0, true, false, true, false},
        {{"Bold", "Bold", nullptr}, 0, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.clicks[0]);
        StdFont font = arial(20);
        QString txt;
        short align = 0;
        runDialog(font, txt, align, [&](Controls& c) {
            for (const char* key : k.clicks)
                if (key)
                    QTest::mouseClick(c.button(key), Qt::LeftButton);
            QTest::mouseClick(c.ok, Qt::LeftButton);
        });
        EXPECT_EQ(align, k.align);
        EXPECT_EQ(font.Bold(), k.bold);
        EXPECT_EQ(font.Weight(), k.bold ? 700 : 400);
        EXPECT_EQ(font.Italic(), k.italic);
        EXPECT_EQ(font.Underline(), k.underline);
        EXPECT_EQ(font.Strikethrough(), k.strike);
    }
}

TEST(FontDialog, SizeComesFromPickedEntriesOnly)
{
    // Typing a size without picking an entry leaves the earlier size.
    StdFont font = arial(20);
    QString txt;
    short align = 0;
    runDialog(font, txt, align, [](Controls& c) {
        // Typing a size that is not picked from the list leaves the dialog's font at 20.
        typeInto(c.size, "13");
        EXPECT_EQ(c.form->TextFont().Size(), 20.0);
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    EXPECT_EQ(font.Size(), 20.0);

    // Picking an entry from the list (the keyboard walks the list) applies it.
    runDialog(font, txt, align, [](Controls& c) {
        c.size->setFocus();
        // Key_Down moves from "20" (index 11) to "22" (index 12), and the dialog's font takes 22
        // at once.
        QTest::keyClick(c.size, Qt::Key_Down);
        EXPECT_EQ(c.size->currentText(), "22");
        EXPECT_EQ(c.form->TextFont().Size(), 22.0);
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    EXPECT_EQ(font.Size(), 22.0);

    // A typed size that names an entry, confirmed with Return, picks it.
    runDialog(font, txt, align, [](Controls& c) {
        typeInto(c.size, "72");
        // Return confirms "72" as a list entry. The font carries over between these runs: 20, then
        // 22, then 72.
        QTest::keyClick(c.size->lineEdit(), Qt::Key_Return);
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    EXPECT_EQ(font.Size(), 72.0);

    // A size outside the list keeps its value through OK.
    font.SetSize(13);
    // Although 13 is not a list entry, OK returns it unchanged, because nothing was picked to
    // replace it.
    runDialog(font, txt, align, [](Controls& c) { QTest::mouseClick(c.ok, Qt::LeftButton); });
    EXPECT_EQ(font.Size(), 13.0);
}

TEST(FontDialog, TypedNameAppliesAsItGoesAndTextComesBackWithLineBreaks)
{
    StdFont font = arial(20);
    font.SetItalic(true);
    QString txt;
    short align = 0;
    runDialog(font, txt, align, [](Controls& c) {
        // A partly typed name is applied to the dialog's font straight away, even though
        // "Liberation M" is not a family in the list.
        typeInto(c.name, "Liberation M");
        EXPECT_EQ(c.form->TextFont().Name(), "Liberation M");
        QTest::keyClicks(c.name->lineEdit(), "ono");
        EXPECT_EQ(c.form->TextFont().Name(), "Liberation Mono");
        EXPECT_EQ(c.text->font().family(), "Liberation Mono");
        // Changing the name keeps the italic that was set before the dialog opened.
        EXPECT_TRUE(c.form->TextFont().Italic()) << "a name keeps the style";
        c.text->setFocus();
        QTest::keyClicks(c.text, "ab");
        QTest::keyClick(c.text, Qt::Key_Return);
        QTest::keyClicks(c.text, "cd");
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    EXPECT_EQ(font.Name(), "Liberation Mono");
    EXPECT_TRUE(font.Italic());
    // The Return typed between "ab" and "cd" comes back as "\r\n".
    EXPECT_EQ(txt, "ab\r\ncd");
}

TEST(FontDialog, EmptyNameOpensWithArial)
{
    StdFont font = arial(20);
    // With an empty name, the name box shows Arial and OK returns Arial.
    font.SetName(QString());
    QString txt;
    short align = 0;
    runDialog(font, txt, align, [](Controls& c) {
        EXPECT_EQ(c.name->currentText(), "Arial");
        QTest::mouseClick(c.ok, Qt::LeftButton);
    });
    EXPECT_EQ(font.Name(), "Arial");
}

TEST(FontDialog, TypingGoesIntoTheTextBoxAtOnce)
{
    StdFont font = arial(12);
    QString txt;
    short align = 0;
    EXPECT_FALSE(runDialog(font, txt, align, [](Controls& c) {
        // The test waits until the dialog window is active before asking which widget has keyboard
        // focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(c.form));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, c.text);
        // If focus is not on the text box, the EXPECT above fails; the null check only prevents a
        // crash here.
        if (focus) QTest::keyClicks(focus, QStringLiteral("Hi there"));
        c.ok->click();
    }));
    EXPECT_EQ(txt, QStringLiteral("Hi there"));
}
