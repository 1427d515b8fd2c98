#include "app/ProgramStart.h"

#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "canvas/PaintSlices.h"
#include "model/CommonDialogColorHooks.h"
#include "model/Document.h"
#include "panels/FillPanelDialog.h"
#include "platform/text/Fonts.h"
#include "platform/ui/SelectionPasteGuard.h"
#include "platform/wmf/Player.h"
#include "services/CommonDialog.h"
#include "shapes/ShapeFactory.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace Document {

void InstallServices()
{
    platform::text::installFonts();
    platform::SelectionPasteGuard::Install();
    platform::wmf::installVectorCodec();
    // Drawings, pastes and undo steps read their shapes through the factory.
    ShapeFactory::Install();
    static CommonDialog::ColorDialogAdapter colourDialog;
    SetColorDialogHooks(&colourDialog);
    // The fill panel picks its image files with the common open dialog.
    FillPanelDialog::SetOpenDialog([](QWidget* owner, bool centreOnOwner, const FillPanelDialog::Request& request) {
        CommonDialog::FileDialogRecord.lpstrFilter = request.Filter;
        CommonDialog::FileDialogRecord.Flags = request.Flags;
        CommonDialog::FileDialogRecord.lpstrInitialDir = request.InitialDir;
        const CommonDialog::FileDialogResult r = CommonDialog::ShowOpenDialog(owner, centreOnOwner);
        return FillPanelDialog::Result{r.Count, r.FileName, r.Path, r.Cancelled};
    });
}

QString CommandLine(int argc, char** argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i) parts << QString::fromLocal8Bit(argv[i]);
    return parts.join(u' ');
}

int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    InstallServices();
    // A long paint of the page goes on between the user's steps: input waits
    // at most a slice and the giving up of what is left.
    canvas::PaintSlices::SetSliceMilliseconds(30);
    QPointer<SplashWindow> splash = new SplashWindow;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    QApplication::processEvents();
    ::MainWindow window;
    window.Form_Load(CommandLine(argc, argv));
    // The launch counter may have closed it already, before its question.
    if (splash) splash->close();
    return app.exec();
}

}
