#pragma once
// The open, save, colour, print and page set-up dialogs, with the shared
// records that callers fill before a call. The records live for the whole run:
// the chosen filter, the last chosen file, the forced open flags, the custom
// colours and the last colour stay until someone writes them again.
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace CommonDialog {

// The file dialogs' settings.
struct OPENFILENAME {
    int lStructSize = 0;
    QPointer<QWidget> hwndOwner;
    int hInstance = 0;
    // Pairs of description and patterns ("*.bmp;*.gif"), each followed by a NUL.
    QString lpstrFilter;
    QString lpstrCustomFilter;
    int nMaxCustFilter = 0;
    // The 1-based filter the dialog starts on and the user ended on; 0 is the first.
    int nFilterIndex = 0;
    // In: the name shown first (the text before a NUL). Out: the choice: the
    // full path, or for several files the folder and each name, each followed by a NUL.
    QString lpstrFile;
    int nMaxFile = 0;
    // Out: the chosen bare name; empty when several files were chosen.
    QString lpstrFileTitle;
    int nMaxFileTitle = 0;
    QString lpstrInitialDir;
    QString lpstrTitle;
    int Flags = 0;
    // Out: the 0-based positions of the name and of its extension in lpstrFile.
    short nFileOffset = 0;
    short nFileExtension = 0;
    // Added to a name typed without an extension; without the dot.
    QString lpstrDefExt;
    int lCustData = 0;
    int lpfnHook = 0;
    int lpTemplateName = 0;
};

// The colour dialog's settings.
struct CHOOSECOLOR {
    int lStructSize = 0;
    QPointer<QWidget> hwndOwner;
    int hInstance = 0;
    // In: the colour the dialog opens on. Out: the chosen colour (0x00BBGGRR).
    int rgbResult = 0;
    // The 16 custom colours; empty until the first colour dialog fills it.
    QList<int> lpCustColors;
    int Flags = 0;
    int lCustData = 0;
    int lpfnHook = 0;
    int lpTemplateName = 0;
};

// The print dialog's settings.
struct PRINTDLG {
    int lStructSize = 0;
    QPointer<QWidget> hwndOwner;
    int Flags = 0;
};

// Printer settings as the print and page set-up dialogs hand them back.
struct DEVMODE {
    QString dmDeviceName;
    short dmSpecVersion = 0;
    short dmDriverVersion = 0;
    short dmSize = 0;
    short dmDriverExtra = 0;
    int dmFields = 0;
    short dmOrientation = 0;
    short dmPaperSize = 0;
    short dmPaperLength = 0;
    short dmPaperWidth = 0;
    short dmScale = 0;
    short dmCopies = 0;
    short dmDefaultSource = 0;
    short dmPrintQuality = 0;
    short dmColor = 0;
    short dmDuplex = 0;
    short dmYResolution = 0;
    short dmTTOption = 0;
    short dmCollate = 0;
    QString dmFormName;
};

// The page set-up dialog's record; the paper size in thousandths of an inch.
struct PAGESETUPDLG {
    int lStructSize = 0;
    QPointer<QWidget> hwndOwner;
    int Flags = 0;
    QPoint ptPaperSize;
};

struct FileDialogResult {
    short Count = 0;   // files chosen; 0 when cancelled
    QString FileName;  // open: the bare name (the last one's); save: the full path
    QString Path;      // the folder; with a trailing "/" for one file, without for several
    bool Cancelled = false;
};

struct ColorDialogResult {
    int Color = 0;     // 0 when cancelled
    bool Cancelled = false;
};

struct PrinterDialogResult {
    DEVMODE DevMode;   // all zero when cancelled
    bool Cancelled = false;
};

// No cancel flag: after a cancel every field is zero, orientation included.
struct PageSetupResult {
    PAGESETUPDLG PageSetup;
    DEVMODE DevMode;
};

extern OPENFILENAME FileDialogRecord;
extern CHOOSECOLOR ColorDialogRecord;
extern PRINTDLG PrintDialogRecord;

// The dialogs. With centreOnOwner they first show centred on the owner's
// window, otherwise on the screen.
FileDialogResult ShowOpenDialog(QWidget* owner, bool centreOnOwner);
FileDialogResult ShowSaveDialog(QWidget* owner, bool centreOnOwner);
ColorDialogResult ShowColorDialog(QWidget* owner, bool centreOnOwner);
PrinterDialogResult ShowPrinterDialog(QWidget* owner, bool centreOnOwner, int flags);
PageSetupResult ShowPageSetupDialog(QWidget* owner, bool centreOnOwner);

// Shows the message for the last file dialog's extended error code; nothing
// for 0 (a plain cancel).
void ReportDialogError();

// The message text of an extended error code.
QString DialogErrorText(int code);

}
