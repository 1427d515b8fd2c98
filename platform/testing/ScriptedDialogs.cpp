/*
 * Stands in for the installed Dialogs while it lives: the constructor installs it and the
 * destructor reinstalls whatever it displaced. Each dialog call first appends a Request recording
 * what the dialog was shown with, then takes the oldest answer from its family's queue (files,
 * colours or printers). Answers must therefore be queued in the order the code under test opens
 * dialogs of that family.
 */
#include "platform/testing/ScriptedDialogs.h"

#include "platform/print/Printer.h"

#include <QtGlobal>

namespace platform::testing {

namespace {

// Gives the qFatal message a name for the Kind; "?" covers a value outside the enum.
const char* kindName(ScriptedDialogs::Kind kind)
{
    switch (kind) {
    case ScriptedDialogs::Kind::Open: return "open";
    case ScriptedDialogs::Kind::Save: return "save";
    case ScriptedDialogs::Kind::Colour: return "colour";
    case ScriptedDialogs::Kind::Print: return "print";
    case ScriptedDialogs::Kind::PageSetup: return "page set-up";
    }
    return "?";
}

} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    // The displaced dialogs are kept for the destructor, so nested instances must end in reverse
    // order of creation.
    previous_ = Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    Dialogs::install(previous_);
}

void ScriptedDialogs::answerFiles(const QStringList& paths, int filterIndex)
{
    files_.append(FileResult::chosen(paths, filterIndex));
}

void ScriptedDialogs::answerCancel()
{
    files_.append(FileResult::cancelled());
}

void ScriptedDialogs::answerFailure(int extendedError)
{
    files_.append(FileResult::failed(extendedError));
}

void ScriptedDialogs::answerColour(int colour, std::optional<std::array<int, 16>> custom)
{
    colours_.append({colour, custom});
}

void ScriptedDialogs::answerColourCancel(std::optional<std::array<int, 16>> custom)
{
    colours_.append({std::nullopt, custom});
}

void ScriptedDialogs::answerPrinter(bool ok, std::function<void(Printer&)> edit)
{
    printers_.append({ok, std::move(edit)});
}

FileResult ScriptedDialogs::file(Kind kind, const FileRequest& request)
{
    Request r;
    r.kind = kind;
    r.owner = request.owner;
    r.placement = request.placement;
    r.file = request;
    requests.append(r);
    if (files_.isEmpty()) {
        if (strict) qFatal("Unexpected %s dialog", kindName(kind));
        return FileResult::cancelled();
    }
    FileResult answer = files_.takeFirst();
    // A chosen answer with filter index 0 takes the request's index when it names one of the
    // request's filters, else 1. With three filters, a request index of 2 gives 2 and one of 5
    // gives 1; with no filters the index stays 0.
    if (answer.status == FileResult::Status::Chosen && answer.filterIndex == 0) {
        const int count = int(nameFilters(request.filter).size());
        if (count > 0) answer.filterIndex = request.filterIndex >= 1 && request.filterIndex <= count ? request.filterIndex : 1;
    }
    return answer;
}

FileResult ScriptedDialogs::showOpen(const FileRequest& request)
{
    return file(Kind::Open, request);
}

FileResult ScriptedDialogs::showSave(const FileRequest& request)
{
    return file(Kind::Save, request);
}

std::optional<int> ScriptedDialogs::chooseColour(const ColourRequest& request, std::array<int, 16>& custom)
{
    Request r;
    r.kind = Kind::Colour;
    r.owner = request.owner;
    r.placement = request.placement;
    r.colour = request.initial;
    // Recorded as offered, before any answer overwrites the caller's array.
    r.custom = custom;
    requests.append(r);
    if (colours_.isEmpty()) {
        if (strict) qFatal("Unexpected colour dialog");
        return std::nullopt;
    }
    const ColourAnswer answer = colours_.takeFirst();
    // A cancel answer may also carry custom colours, which are written back just as for a chosen
    // colour.
    if (answer.custom) custom = *answer.custom;
    return answer.colour;
}

bool ScriptedDialogs::printer(Kind kind, QWidget* owner, Placement placement, Printer& printer, int flags)
{
    Request r;
    r.kind = kind;
    r.owner = owner;
    r.placement = placement;
    r.flags = flags;
    // Captured before the edit runs, so the record shows what the dialog opened on.
    r.device = printer.DeviceName();
    r.orientation = printer.Orientation();
    requests.append(r);
    if (printers_.isEmpty()) {
        if (strict) qFatal("Unexpected %s dialog", kindName(kind));
        return false;
    }
    const PrinterAnswer answer = printers_.takeFirst();
    // The edit runs only for OK answers, so a cancel leaves the printer untouched.
    if (answer.ok && answer.edit) answer.edit(printer);
    return answer.ok;
}

bool ScriptedDialogs::printSetup(QWidget* owner, Placement placement, Printer& p, int flags)
{
    return printer(Kind::Print, owner, placement, p, flags);
}

bool ScriptedDialogs::pageSetup(QWidget* owner, Placement placement, Printer& p)
{
    return printer(Kind::PageSetup, owner, placement, p, 0);
}

}
