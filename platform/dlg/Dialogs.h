#pragma once
// The system's file, colour, print and page set-up dialogs. Production code
// asks through Dialogs::instance(), so tests can answer from a script instead
// of showing a window. The requests carry what the program's dialog records
// hold; the records themselves stay with their owner in services/.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

namespace platform {

class Printer;

// File dialog flags, with the old dialog's values.
namespace ofn {
constexpr int OverwritePrompt = 0x2;
constexpr int HideReadOnly = 0x4;
constexpr int NoChangeDir = 0x8;
constexpr int AllowMultiSelect = 0x200;
constexpr int PathMustExist = 0x800;
constexpr int FileMustExist = 0x1000;
constexpr int CreatePrompt = 0x2000;
constexpr int Explorer = 0x80000;
constexpr int NoDereferenceLinks = 0x100000;
constexpr int LongNames = 0x200000;
}

// Print dialog flags.
namespace pd {
constexpr int DisablePrintToFile = 0x80000;
}

// Where a dialog appears when it first shows.
enum class Placement { OnOwner, OnScreen };

// The top-left corner that centres a dialog of the given size on the area;
// halves go to the even neighbour.
QPoint centredPosition(const QRect& area, const QSize& dialog);

// "desc\0p1;p2\0..." as the dialog's name filters "desc (p1 p2)". A
// description without its pattern list ends the list.
QStringList nameFilters(const QString& filter);

struct FileRequest {
    QPointer<QWidget> owner;
    Placement placement = Placement::OnScreen;
    QString filter;        // pairs of description and patterns, each ended by "\0"
    int filterIndex = 0;   // 1-based; 0 or out of range starts on the first
    QString initialDir;
    QString fileName;      // the name shown first; may hold a folder
    QString defaultExt;    // without the dot; added to a name typed without one
    QString title;         // empty: the dialog's own title
    int flags = 0;         // ofn::
};

struct FileResult {
    enum class Status { Cancelled, Failed, Chosen };
    Status status = Status::Cancelled;
    int extendedError = 0;  // Failed: the old dialog's extended error code
    QStringList paths;      // Chosen: full paths, in the order the dialog lists them
    int filterIndex = 0;    // Chosen: the 1-based filter in use, 0 when there is none

    static FileResult cancelled() { return {}; }
    static FileResult failed(int code) { return {Status::Failed, code, {}, 0}; }
    static FileResult chosen(const QStringList& paths, int index) { return {Status::Chosen, 0, paths, index}; }
};

struct ColourRequest {
    QPointer<QWidget> owner;
    Placement placement = Placement::OnScreen;
    int initial = 0; // 0x00BBGGRR
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The open dialog. With ofn::CreatePrompt a chosen file that does not
    // exist is confirmed first ("No" returns to the dialog). Unless
    // ofn::NoChangeDir is set, the chosen file's folder becomes the current folder.
    FileResult openFile(const FileRequest& request);
    // The save dialog. With ofn::OverwritePrompt an existing file is only
    // returned after the user agrees to replace it ("No" returns to the
    // dialog); without it the dialog does not ask. The current folder
    // follows as for openFile.
    FileResult saveFile(const FileRequest& request);

    // The colour dialog, opened on `initial` with the custom colours (0x00BBGGRR),
    // which come back as the user left them. The chosen colour, or nothing on cancel.
    virtual std::optional<int> chooseColour(const ColourRequest& request, std::array<int, 16>& custom) = 0;

    // The print dialog over the printer's settings; on OK the printer holds
    // the user's choice (device included). False when cancelled.
    virtual bool printSetup(QWidget* owner, Placement placement, Printer& printer, int flags) = 0;
    // The page set-up dialog (paper size, orientation) over the printer's settings.
    virtual bool pageSetup(QWidget* owner, Placement placement, Printer& printer) = 0;

    static Dialogs& instance();
    // Returns the dialogs installed before; nullptr restores the Qt dialogs.
    static Dialogs* install(Dialogs* dialogs);

protected:
    // What the user picked in the bare dialog, before the questions above.
    virtual FileResult showOpen(const FileRequest& request) = 0;
    virtual FileResult showSave(const FileRequest& request) = 0;
};

// The real dialogs: Qt's own (never the desktop's), so they look and behave
// the same everywhere. The file dialogs list a folder without opening its
// files: icons and types come from the names.
class QtDialogs : public Dialogs {
public:
    std::optional<int> chooseColour(const ColourRequest& request, std::array<int, 16>& custom) override;
    bool printSetup(QWidget* owner, Placement placement, Printer& printer, int flags) override;
    bool pageSetup(QWidget* owner, Placement placement, Printer& printer) override;

protected:
    FileResult showOpen(const FileRequest& request) override;
    FileResult showSave(const FileRequest& request) override;
};

// Moves the dialog, when it first shows, to the centre of its owner or of the
// screen. The dialog takes ownership of the helper.
void centreWhenShown(QWidget* dialog, QWidget* owner, Placement placement);

}
