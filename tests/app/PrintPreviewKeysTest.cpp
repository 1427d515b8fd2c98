// The print preview on the keyboard, opened from the real main window with
// Ctrl+P: keys go where the system sends them, to the widget with the
// keyboard focus, never straight to a button of the preview.
#include "MainWindowFixture.h"

#include "canvas/PrintPreview.h"
#include "platform/print/Printer.h"

#include <functional>
#include <string>

using namespace mainwindowtest;

namespace {

class PrintPreviewKeysTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // No printer: the page goes to the PDF file the user names.
        platform::Printer::setPrinterNamesForTests(QStringList());
        openWindow();
        addRectangle(20, 20, 200, 120);
    }
    void TearDown() override
    {
        platform::Printer::setPrinterNamesForTests(std::nullopt);
        MainWindowFixture::TearDown();
    }

    // File > Print by its key, `inPreview` run once the preview shows. A
    // preview the keys did not leave is left with its Exit button, so that
    // the test goes on.
    void printWith(const std::function<void(PrintPreview&)>& inPreview)
    {
        bool shown = false;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* preview = qobject_cast<PrintPreview*>(QApplication::activeModalWidget());
            if (!preview || !preview->isVisible()) return;
            look.stop();
            shown = true;
            // The window the keys go to: the system activates it once shown.
            EXPECT_TRUE(QTest::qWaitFor([preview] { return preview->isActiveWindow(); }))
                << "the preview did not become the active window";
            inPreview(*preview);
            if (preview->isVisible()) {
                ADD_FAILURE() << "the keys left the preview open";
                preview->findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
            }
        });
        look.start();
        key(Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(shown);
    }

    // A key pressed where the keyboard focus is, in the preview.
    static void press(PrintPreview& preview, Qt::Key k)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && preview.isAncestorOf(focus)) << "the keyboard is not in the preview";
        QTest::keyClick(focus, k);
    }
};

} // namespace

TEST_F(PrintPreviewKeysTest, ThePreviewTakesTheKeyboardAsItOpens)
{
    const QString pdf = path(QStringLiteral("page.pdf"));

    // The keyboard starts on Print and Tab takes it to Exit; Escape leaves
    // at once and prints nothing.
    dialogs->answerFiles({pdf});
    printWith([](PrintPreview& preview) {
        const auto focused = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string();
        };
        EXPECT_EQ(focused(), "cmdPrint");
        press(preview, Qt::Key_Tab);
        EXPECT_EQ(focused(), "cmdExit");
        press(preview, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs->pending(), 0);
    EXPECT_EQ(dialogs->requests.size(), 1) << "no print dialog after Escape";
    EXPECT_FALSE(QFile::exists(pdf));

    // Enter prints: the print dialog, then the page in the file.
    dialogs->answerFiles({pdf});
    dialogs->answerPrinter(true);
    printWith([](PrintPreview& preview) { press(preview, Qt::Key_Return); });
    EXPECT_EQ(dialogs->pending(), 0);
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF-"));
    EXPECT_TRUE(prompter->requests.isEmpty());
}
