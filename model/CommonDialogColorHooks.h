#pragma once
// The document model's colour picker over the shared colour dialog. The
// program creates one at start and hands it to Document::SetColorDialogHooks.
#include "model/DocumentHooks.h"

namespace CommonDialog {

class ColorDialogAdapter : public ColorDialogHooks {
public:
    // Puts `colour` into ColorDialogRecord as the colour the dialog opens on;
    // on OK `colour` holds the choice.
    bool ChooseColor(QWidget* owner, bool centreOnOwner, int& colour) override;
};

}
