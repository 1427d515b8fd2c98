// The document model picks colours through the common colour dialog.
#include "model/CommonDialogColorHooks.h"

#include "platform/testing/ScriptedDialogs.h"
#include "services/CommonDialog.h"

#include <QWidget>
#include <gtest/gtest.h>

using platform::testing::ScriptedDialogs;

TEST(ColorDialogAdapter, AnswersTheModelsColourRequests)
{
    // Clears the shared dialog record, so that nothing left by another test of the executable
    // reaches this one.
    CommonDialog::ColorDialogRecord = {};
    ScriptedDialogs dialogs;
    QWidget owner;
    CommonDialog::ColorDialogAdapter adapter;
    // The adapter is called only through the model's hook interface, as the document calls it.
    ColorDialogHooks& hooks = adapter;
    int colour = 0xABCDEF;
    dialogs.answerColour(0x111111);
    EXPECT_TRUE(hooks.ChooseColor(&owner, false, colour));
    EXPECT_EQ(colour, 0x111111);
    // The dialog starts from the caller's colour.
    EXPECT_EQ(dialogs.requests[0].colour, 0xABCDEF);
    dialogs.answerColourCancel();
    // A cancel returns false and leaves the colour as it was.
    EXPECT_FALSE(hooks.ChooseColor(&owner, false, colour));
    EXPECT_EQ(colour, 0x111111);
    // Both scripted answers were used up.
    EXPECT_EQ(dialogs.pending(), 0);
}
