/*
 * Keeps one installed open-file dialog and forwards each request to it; with none installed, the
 * default Result counts as cancelled.
 */
#include "panels/FillPanelDialog.h"

namespace FillPanelDialog {

namespace {
OpenDialog& installed()
{
    static OpenDialog dialog;
    return dialog;
}
}

void SetOpenDialog(OpenDialog dialog)
{
    installed() = std::move(dialog);
}

Result ShowOpenDialog(QWidget* owner, bool centreOnOwner, const Request& request)
{
    if (!installed())
        return Result{};
    return installed()(owner, centreOnOwner, request);
}

}
