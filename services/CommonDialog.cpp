/*
 * Runs the open, save, colour, print set-up and page set-up dialogs through the platform's Dialogs
 * service and keeps the shared records in step with them. Each Show function first writes its
 * fixed fields into the matching record and builds a request from it. It then shows the dialog,
 * and on success writes the choice back into the record and into a returned result value. The file
 * dialogs store the extended error in g_lastError, so ReportDialogError only ever sees the most
 * recent file dialog's code. The print dialogs edit a separate Printer object and then copy the
 * chosen settings onto the current printer, one setter per step.
 */
#include "services/CommonDialog.h"

#include "platform/dlg/Dialogs.h"
#include "platform/dlg/Prompter.h"
#include "platform/print/Printer.h"
#include "platform/rt/Conversions.h"
#include "platform/rt/RuntimeError.h"

#include <algorithm>
#include <array>

namespace CommonDialog {

// Defined at namespace scope with the struct defaults. The Show functions rewrite some fields on
// every call, and the rest keep whatever the caller or the previous dialog left.
OPENFILENAME FileDialogRecord;
CHOOSECOLOR ColorDialogRecord;
PRINTDLG PrintDialogRecord;

namespace {

using platform::Dialogs;
using platform::FileRequest;
using platform::FileResult;
using platform::Placement;
using platform::Printer;

// Added to the length of the name already in lpstrFile to give nMaxFile, and used as the minimum
// title size; e.g. a 20-character name gives nMaxFile 2068.
constexpr int kBufferLength = 2048;
constexpr int kOpenFlags = 0x382204;
constexpr int kSaveFlags = 0x280006;
constexpr int kColorFlags = 0x103;
// Fills each custom colour slot the colour record does not have yet.
constexpr int kCustomColour = 0xFEFEFE;

// DEVMODE field bits.
constexpr int DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_COPIES = 0x100, DM_DEFAULTSOURCE = 0x200,
              DM_PRINTQUALITY = 0x400, DM_COLOR = 0x800, DM_DUPLEX = 0x1000;
// Set as the page set-up result's Flags, matching the thousandths-of-an-inch units that
// ptPaperSize is computed in.
constexpr int PSD_INTHOUSANDTHSOFINCHES = 0x4;

// The extended error of the last file dialog.
int g_lastError = 0;

Placement placementOf(bool centreOnOwner)
{
    return centreOnOwner ? Placement::OnOwner : Placement::OnScreen;
}

// Everything before the first NUL, or the whole text when it has none; e.g. "a" then NUL then "b"
// gives "a".
QString beforeNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Clamps to 0..32767, so an oversize offset or count cannot wrap negative; 40000 gives 32767 and
// -1 gives 0.
short toShort(qsizetype v)
{
    return short(std::clamp<qsizetype>(v, 0, 0x7FFF));
}

// The file name is cut at its first NUL, so a multi-file result left in lpstrFile by an earlier
// open starts the next dialog with only its folder part.
FileRequest requestFrom(const OPENFILENAME& r, QWidget* owner, bool centreOnOwner)
{
    FileRequest q;
    q.owner = owner;
    q.placement = placementOf(centreOnOwner);
    q.filter = r.lpstrFilter;
    q.filterIndex = r.nFilterIndex;
    q.initialDir = r.lpstrInitialDir;
    q.fileName = beforeNul(r.lpstrFile);
    q.defaultExt = r.lpstrDefExt;
    q.title = r.lpstrTitle;
    q.flags = r.Flags;
    return q;
}

// Count 0, empty strings and Cancelled set; the record is not touched, so it still holds the
// previous choice.
FileDialogResult cancelled()
{
    FileDialogResult out;
    out.Cancelled = true;
    return out;
}

// One chosen file: the record and the result as the dialog leaves them.
FileDialogResult single(const QString& path, bool bareName)
{
    auto& r = FileDialogRecord;
    // Worked example for "/home/a/pic.bmp": the last '/' is at 7, so offset is 8 and name is
    // "pic.bmp"; the dot is at 3 in the name, so nFileExtension is 8+3+1 = 12, where "bmp" starts.
    // With no dot it is the path's length. With no '/' the offset is 0 and Path is empty.
    const qsizetype offset = path.lastIndexOf(u'/') + 1;
    const QString name = path.mid(offset);
    const qsizetype dot = name.lastIndexOf(u'.');
    r.lpstrFile = path;
    r.lpstrFileTitle = name;
    r.nFileOffset = toShort(offset);
    r.nFileExtension = toShort(dot < 0 ? path.size() : offset + dot + 1);

    FileDialogResult out;
    out.Count = 1;
    // Path keeps the trailing separator. bareName selects whether FileName is the bare name (open)
    // or the full path (save).
    out.Path = path.left(offset);
    out.FileName = bareName ? name : path;
    out.Cancelled = false;
    return out;
}

// Several files: the folder without its trailing separator (unless it is the
// root) and the last name.
FileDialogResult several(const QStringList& paths)
{
    auto& r = FileDialogRecord;
    // Needs a non-empty list; ShowOpenDialog only calls this with two or more paths.
    const QString& first = paths.first();
    const qsizetype cut = first.lastIndexOf(u'/');
    // A '/' at position 0 means the root, kept as "/". No '/' at all gives an empty folder through
    // the clear below.
    QString folder = cut > 0 ? first.left(cut) : QStringLiteral("/");
    if (cut < 0) folder.clear();
    QStringList names;
    // The folder comes from the first path only; each name is the text after that path's own last
    // '/'.
    for (const QString& p : paths) names << p.mid(p.lastIndexOf(u'/') + 1);

    const QChar nul(0);
    // For "/a/x.txt" and "/a/y.txt" this is "/a", NUL, "x.txt", NUL, "y.txt", NUL, NUL, with
    // nFileOffset 3 at the first name and FileName "y.txt".
    r.lpstrFile = folder + nul + names.join(nul) + nul + nul;
    r.lpstrFileTitle.clear();
    r.nFileOffset = toShort(folder.size() + 1);
    // Zero because no single extension applies to several names.
    r.nFileExtension = 0;

    FileDialogResult out;
    out.Count = toShort(names.size());
    out.Path = folder;
    out.FileName = names.last();
    out.Cancelled = false;
    return out;
}

// Values outside the short range become 0 rather than wrapping; unlike toShort, 40000 gives 0.
short fitsShort(int v)
{
    return v >= -0x8000 && v <= 0x7FFF ? short(v) : short(0);
}

// The settings the dialog leaves in the printer, as a settings record.
DEVMODE devModeOf(const Printer& p)
{
    // Reads each setting from the printer once. dmFields names exactly the seven settings filled,
    // and the other fields keep their zero defaults.
    DEVMODE dm;
    dm.dmDeviceName = p.DeviceName();
    dm.dmSize = 122;
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX;
    dm.dmOrientation = p.Orientation();
    dm.dmPaperSize = p.PaperSize();
    dm.dmCopies = p.Copies();
    dm.dmDefaultSource = p.PaperBin();
    dm.dmPrintQuality = p.PrintQuality();
    dm.dmColor = p.ColorMode();
    dm.dmDuplex = p.Duplex();
    return dm;
}

// Every printer read or setter in this file goes through here as its own step, one call each.
template <class F>
void ignoringErrors(F&& step)
{
    platform::resumeNext(std::forward<F>(step));
}

} // namespace

// ---------------------------------------------------------------- file dialogs

FileDialogResult ShowOpenDialog(QWidget* owner, bool centreOnOwner)
{
    auto& r = FileDialogRecord;
    // The size, owner and buffer sizes are rewritten on every call, whatever the caller left in
    // them.
    r.lStructSize = 76;
    r.hwndOwner = owner;
    r.nMaxFileTitle = kBufferLength;
    // Room for the current name plus kBufferLength, capped at the int maximum before the cast.
    r.nMaxFile = int(std::min<qsizetype>(beforeNul(r.lpstrFile).size() + kBufferLength, 0x7FFFFFFF));
    // Several files and the create question, whatever the caller asked for;
    // the chosen folder becomes the current one, which callers rely on.
    r.Flags = kOpenFlags;

    const FileResult result = Dialogs::instance().openFile(requestFrom(r, owner, centreOnOwner));
    // Only a failed dialog leaves a non-zero code. A choice or a plain cancel resets it to 0, so a
    // later ReportDialogError stays silent.
    g_lastError = result.status == FileResult::Status::Failed ? result.extendedError : 0;
    // A Chosen status with no paths still counts as a cancel. Open, unlike save, does not report
    // the error itself.
    if (result.status != FileResult::Status::Chosen || result.paths.isEmpty()) return cancelled();
    // An index of 0 or below keeps the caller's filter index in the record.
    if (result.filterIndex > 0) r.nFilterIndex = result.filterIndex;
    // One path goes into the record as a full path; several go in as the folder followed by
    // NUL-separated names.
    return result.paths.size() == 1 ? single(result.paths.first(), true) : several(result.paths);
}

FileDialogResult ShowSaveDialog(QWidget* owner, bool centreOnOwner)
{
    auto& r = FileDialogRecord;
    r.lStructSize = 76;
    r.hwndOwner = owner;
    // At least kBufferLength, or longer when the title already in the record is longer.
    r.nMaxFileTitle = int(std::max<qsizetype>(r.lpstrFileTitle.size(), kBufferLength));
    r.nMaxFile = int(std::min<qsizetype>(beforeNul(r.lpstrFile).size() + kBufferLength, 0x7FFFFFFF));
    // Unlike open, the caller's flags are kept; kSaveFlags is used only when Flags is 0.
    if (r.Flags == 0) r.Flags = kSaveFlags;

    const FileResult result = Dialogs::instance().saveFile(requestFrom(r, owner, centreOnOwner));
    g_lastError = result.status == FileResult::Status::Failed ? result.extendedError : 0;
    // Save reports a failure at once. A plain cancel has just set g_lastError to 0, so nothing is
    // shown for it.
    if (result.status != FileResult::Status::Chosen || result.paths.isEmpty()) {
        ReportDialogError();
        return cancelled();
    }
    if (result.filterIndex > 0) r.nFilterIndex = result.filterIndex;
    // Only the first path is used, and FileName gets the full path.
    return single(result.paths.first(), false);
}

// ---------------------------------------------------------------- colour dialog

ColorDialogResult ShowColorDialog(QWidget* owner, bool centreOnOwner)
{
    auto& c = ColorDialogRecord;
    c.hwndOwner = owner;
    // Pads to 16 entries so the copy into custom below never reads past the list. A list longer
    // than 16 keeps its extra entries untouched.
    if (c.lpCustColors.isEmpty()) c.lpCustColors = QList<int>(16, kCustomColour);
    while (c.lpCustColors.size() < 16) c.lpCustColors.append(kCustomColour);
    c.lStructSize = 36;
    c.Flags = kColorFlags;

    std::array<int, 16> custom{};
    for (size_t i = 0; i < custom.size(); ++i) custom[i] = c.lpCustColors[qsizetype(i)];
    platform::ColourRequest request;
    request.owner = owner;
    request.placement = placementOf(centreOnOwner);
    // The dialog opens on the last chosen colour kept in rgbResult.
    request.initial = c.rgbResult;
    const std::optional<int> chosen = Dialogs::instance().chooseColour(request, custom);
    // Copied back before the cancel check, so edits to the custom colours survive a cancelled
    // dialog.
    for (size_t i = 0; i < custom.size(); ++i) c.lpCustColors[qsizetype(i)] = custom[i];

    ColorDialogResult out;
    // On cancel rgbResult keeps its old value and Color stays 0.
    if (!chosen) {
        out.Cancelled = true;
        return out;
    }
    c.rgbResult = *chosen;
    out.Color = *chosen;
    return out;
}

// ---------------------------------------------------------------- printer dialogs

PrinterDialogResult ShowPrinterDialog(QWidget* owner, bool centreOnOwner, int flags)
{
    auto& pd = PrintDialogRecord;
    pd.lStructSize = 66;
    pd.hwndOwner = owner;
    // Print-to-file is always disabled, on top of whatever the caller passed.
    pd.Flags = flags | platform::pd::DisablePrintToFile;

    // The dialog starts from the current printer's device, orientation, paper and duplex.
    Printer& current = Printer::current();
    // Only orientation and duplex are flagged, although the device name, paper width and paper
    // size are filled too.
    DEVMODE in;
    in.dmSize = 122;
    in.dmFields = DM_ORIENTATION | DM_DUPLEX;
    ignoringErrors([&] { in.dmDeviceName = current.DeviceName(); });
    // A width outside the short range is stored as 0 by fitsShort.
    ignoringErrors([&] { in.dmPaperWidth = fitsShort(current.Width()); });
    ignoringErrors([&] { in.dmOrientation = current.Orientation(); });
    ignoringErrors([&] { in.dmPaperSize = current.PaperSize(); });
    ignoringErrors([&] { in.dmDuplex = current.Duplex(); });
    // work is a separate printer for the current device, seeded with its settings. The current
    // printer itself is not changed unless the dialog is accepted.
    Printer work(in.dmDeviceName);
    ignoringErrors([&] { work.SetOrientation(in.dmOrientation); });
    ignoringErrors([&] { work.SetPaperSize(in.dmPaperSize); });
    ignoringErrors([&] { work.SetDuplex(in.dmDuplex); });

    PrinterDialogResult out;
    // On cancel DevMode keeps its zero defaults and the current printer is untouched.
    if (!Dialogs::instance().printSetup(owner, placementOf(centreOnOwner), work, pd.Flags)) {
        out.Cancelled = true;
        return out;
    }
    out.DevMode = devModeOf(work);
    const DEVMODE& dm = out.DevMode;

    // Compared exactly, so a current name with small letters is looked up again.
    const QString chosen = beforeNul(dm.dmDeviceName).toUpper();
    if (Printer::current().DeviceName() != chosen) {
        // Each installed printer whose upper-cased name matches is made current in turn, so the
        // last match in the list wins. With no match the current printer stays.
        for (const QString& name : Printer::printers())
            if (name.toUpper() == chosen) Printer::setCurrent(name);
    }
    // Fetched again after the possible switch, so the settings land on the printer that is now
    // current.
    Printer& target = Printer::current();
    // Seven settings go on one by one. DevMode only reports them; the current printer is what
    // actually changes.
    ignoringErrors([&] { target.SetCopies(dm.dmCopies); });
    ignoringErrors([&] { target.SetDuplex(dm.dmDuplex); });
    ignoringErrors([&] { target.SetOrientation(dm.dmOrientation); });
    ignoringErrors([&] { target.SetPaperSize(dm.dmPaperSize); });
    ignoringErrors([&] { target.SetPrintQuality(dm.dmPrintQuality); });
    ignoringErrors([&] { target.SetColorMode(dm.dmColor); });
    ignoringErrors([&] { target.SetPaperBin(dm.dmDefaultSource); });
    out.Cancelled = false;
    return out;
}

PageSetupResult ShowPageSetupDialog(QWidget* owner, bool centreOnOwner)
{
    // No settings are handed in: the dialog starts from the default printer.
    Printer work;
    // Returns before anything is filled, so a cancel leaves the current printer unchanged.
    if (!Dialogs::instance().pageSetup(owner, placementOf(centreOnOwner), work)) return {};

    PageSetupResult out;
    out.PageSetup.lStructSize = 84;
    out.PageSetup.hwndOwner = owner;
    out.PageSetup.Flags = PSD_INTHOUSANDTHSOFINCHES;
    // Width and Height are treated as 1440 per inch and scaled to thousandths, with ties rounded
    // to even; e.g. 12240 gives 8500.
    out.PageSetup.ptPaperSize = QPoint(int(platform::rt::roundHalfEven(work.Width() * 1000.0 / 1440.0)),
                                       int(platform::rt::roundHalfEven(work.Height() * 1000.0 / 1440.0)));
    out.DevMode = devModeOf(work);

    const DEVMODE& dm = out.DevMode;
    Printer& target = Printer::current();
    // Only copies, orientation, paper size and quality are applied here. Duplex, colour and bin
    // appear in DevMode but are not set on the printer.
    ignoringErrors([&] { target.SetCopies(dm.dmCopies); });
    ignoringErrors([&] { target.SetOrientation(dm.dmOrientation); });
    ignoringErrors([&] { target.SetPaperSize(dm.dmPaperSize); });
    ignoringErrors([&] { target.SetPrintQuality(dm.dmPrintQuality); });
    return out;
}

// ---------------------------------------------------------------- errors

QString DialogErrorText(int code)
{
    // Codes 1 to 12 and 65535 have their own texts; any other code, 0 included, gets the undefined
    // message.
    switch (code) {
    case 1:
        return QStringLiteral("The lStructSize member of the initialization structure for the corresponding common "
                              "dialog box is invalid.");
    case 2: return QStringLiteral("The common dialog box function failed during initialization.");
    case 3:
        return QStringLiteral("The ENABLETEMPLATE flag was set in the Flags member of the initialization structure "
                              "for the corresponding common dialog box, but you failed to provide a corresponding "
                              "template.");
    case 4:
        return QStringLiteral("The ENABLETEMPLATE flag was set in the Flags member of the initialization structure "
                              "for the corresponding common dialog box, but you failed to provide a corresponding "
                              "instance handle.");
    case 5: return QStringLiteral("The common dialog box function failed to load a specified string.");
    case 6: return QStringLiteral("The common dialog box function failed to find a specified resource.");
    case 7: return QStringLiteral("The common dialog box function failed to load a specified resource.");
    case 8: return QStringLiteral("The common dialog box function failed to lock a specified resource.");
    case 9:
        return QStringLiteral("The common dialog box function was unable to allocate memory for internal "
                              "structures.");
    case 10:
        return QStringLiteral("The common dialog box function was unable to lock the memory associated with a "
                              "handle.");
    case 11:
        return QStringLiteral("The ENABLEHOOK flag was set in the Flags member of the initialization structure for "
                              "the corresponding common dialog box, but you failed to provide a pointer to a "
                              "corresponding hook procedure.");
    case 12:
        return QStringLiteral("The RegisterWindowMessage function returned an error code when it was called by the "
                              "common dialog box function.");
    case 65535: return QStringLiteral("The dialog box could not be created.");
    default: return QStringLiteral("Undefined error ...");
    }
}

void ReportDialogError()
{
    // The code is never cleared here, so calling this twice shows the same message twice.
    if (g_lastError == 0) return;
    platform::Prompter::instance().msgBox(DialogErrorText(g_lastError), platform::mb::OKOnly);
}

}
