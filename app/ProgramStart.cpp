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
#include <QList>
#include <QPointer>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <tuple>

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

namespace {

// Qt's own words when it finds no display ask the user to reinstall the
// program; what is missing is a desktop session, and one plain line says so.
QByteArray NoSessionLine()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    QByteArray line = "Quorvel needs a graphical session (an X11 or Wayland display); ";
    if (display.isEmpty() && wayland.isEmpty())
        line += "none was found.";
    else
        line += "the display \"" + (display.isEmpty() ? wayland : display) + "\" could not be reached.";
    return line + '\n';
}

// Qt's messages while it connects to the display: held back until it is known
// whether the connection failed, when the line above replaces them all.
QtMessageHandler g_previousHandler = nullptr;
QList<std::tuple<QtMsgType, QByteArray, QString>> g_heldMessages;
std::mutex g_heldMutex;

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void ReleaseStartMessages()
{
    qInstallMessageHandler(g_previousHandler);
    std::lock_guard lock(g_heldMutex);
    for (const auto& [type, category, message] : std::as_const(g_heldMessages))
        PassOn(type, QMessageLogContext(nullptr, 0, nullptr, category.constData()), message);
    g_heldMessages.clear();
}

void HoldStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        std::lock_guard lock(g_heldMutex);
        g_heldMessages.append({type, QByteArray(context.category ? context.category : ""), message});
        return;
    }
    if (message.contains(QLatin1String("platform plugin"))) {
        const QByteArray line = NoSessionLine();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    ReleaseStartMessages();
    PassOn(type, context, message);
}

} // namespace

int Main(int argc, char** argv)
{
    // A platform named on purpose (QT_QPA_PLATFORM) speaks for itself.
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!platformChosen && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        const QByteArray line = NoSessionLine();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return 1;
    }
    if (!platformChosen) g_previousHandler = qInstallMessageHandler(HoldStartMessages);
    QApplication app(argc, argv);
    if (!platformChosen) ReleaseStartMessages();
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
