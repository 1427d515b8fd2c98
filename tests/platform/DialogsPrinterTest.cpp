// The printer settings the print and page set-up dialogs exchange.
#include "platform/print/Printer.h"
#include "platform/rt/RuntimeError.h"

#include <QPrinter>
#include <gtest/gtest.h>

using platform::Printer;

// Each case names a setter and its getter by member pointer. One loop then checks that a bad value
// throws RuntimeError 380 and that the getter still reads the earlier value.
TEST(Printer, RefusedValuesRaise380AndKeepTheOldOne)
{
    Printer p(QStringLiteral("No printer"));
    struct Case {
        const char* what;
        void (Printer::*set)(short);
        short (Printer::*get)() const;
        short bad;
    };
    const Case cases[] = {
        {"orientation", &Printer::SetOrientation, &Printer::Orientation, 3},
        {"paper size", &Printer::SetPaperSize, &Printer::PaperSize, 0},
        {"paper size", &Printer::SetPaperSize, &Printer::PaperSize, 30000},
        {"copies", &Printer::SetCopies, &Printer::Copies, 0},
        {"duplex", &Printer::SetDuplex, &Printer::Duplex, 4},
        {"quality", &Printer::SetPrintQuality, &Printer::PrintQuality, -5},
        {"colour", &Printer::SetColorMode, &Printer::ColorMode, 0},
        {"bin", &Printer::SetPaperBin, &Printer::PaperBin, -1},
    };
    for (const Case& c : cases) {
        const short before = (p.*c.get)();
        try {
            (p.*c.set)(c.bad);
            // Reached only when the setter did not throw.
            ADD_FAILURE() << c.what << " took " << c.bad;
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number, 380) << c.what;
        }
        EXPECT_EQ((p.*c.get)(), before) << c.what;
    }
}

TEST(Printer, PaperInTwipsAndThroughAQtPrinter)
{
    Printer p(QStringLiteral("No printer"));
    p.SetPaperSize(9); // A4
    // A4 is 210 mm by 297 mm, which at 1440 twips per inch rounds to 11906 by 16838.
    EXPECT_EQ(p.Width(), 11906);
    EXPECT_EQ(p.Height(), 16838);
    p.SetPaperSize(1); // Letter, across
    // Orientation 2 swaps Letter's 12240 x 15840 twips (8.5 by 11 inches), so the width reads
    // 15840.
    p.SetOrientation(2);
    EXPECT_EQ(p.Width(), 15840);
    EXPECT_EQ(p.Height(), 12240);

    p.SetCopies(4);
    p.SetDuplex(3);
    p.SetColorMode(1);
    QPrinter qp;
    // The settings go into a QPrinter and are read back into a second Printer; the checked values
    // must survive the round trip through Qt's fields.
    p.applyTo(qp);
    Printer back(QStringLiteral("No printer"));
    back.takeFrom(qp);
    EXPECT_EQ(back.DeviceName(), "No printer");
    EXPECT_EQ(back.Orientation(), 2);
    EXPECT_EQ(back.PaperSize(), 1);
    EXPECT_EQ(back.Copies(), 4);
    EXPECT_EQ(back.ColorMode(), 1);
}
