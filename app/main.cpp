#include <QApplication>
#include <QMainWindow>

#include "platform/text/Fonts.h"
#include "platform/wmf/Player.h"
#include "model/CommonDialogColorHooks.h"
#include "canvas/DrawControl.h"
#include "model/ModZorvan.h"
#include "panels/CtlFillDialog.h"
#include "services/CommonDialog.h"
#include "shapes/ShapeFactory.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::text::installFonts();
    platform::wmf::installVectorCodec();
    // Drawings, pastes and undo steps read their shapes through the factory.
    ShapeFactory::Install();
    static CommonDialog::ColorDialogAdapter colourDialog;
    ModZorvan::SetColorDialogHooks(&colourDialog);
    // The fill panel picks its image files with the common open dialog.
    CtlFillDialog::SetOpenDialog([](QWidget* owner, bool centreOnOwner, const CtlFillDialog::Request& request) {
        CommonDialog::FileDialogRecord.lpstrFilter = request.Filter;
        CommonDialog::FileDialogRecord.Flags = request.Flags;
        CommonDialog::FileDialogRecord.lpstrInitialDir = request.InitialDir;
        const CommonDialog::FileDialogResult r = CommonDialog::ShowOpenDialog(owner, centreOnOwner);
        return CtlFillDialog::Result{r.Count, r.FileName, r.Path, r.Cancelled};
    });
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    // The drawing canvas, as the main window keeps it: only its page-size
    // display differs from the defaults.
    auto* canvas = new DrawControl(&window);
    canvas->setObjectName(QStringLiteral("DrawControl1"));
    platform::PropertyBag stored;
    stored.WriteProperty(QStringLiteral("ShowCanvasSize"), true, false);
    canvas->ReadProperties(stored);
    window.setCentralWidget(canvas);
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
