/*
 * Opens the shared colour dialog at the caller's colour and hands back the choice unless the user
 * cancels.
 */
#include "model/CommonDialogColorHooks.h"

#include "services/CommonDialog.h"

namespace CommonDialog {

bool ColorDialogAdapter::ChooseColor(QWidget* owner, bool centreOnOwner, int& colour)
{
    ColorDialogRecord.rgbResult = colour;
    const ColorDialogResult result = ShowColorDialog(owner, centreOnOwner);
    if (result.Cancelled) return false;
    colour = result.Color;
    return true;
}

}
