#pragma once
// The open-file dialog the fill panel's image page asks for an image file.
// The program's common dialogs plug in here at start; with nothing plugged in
// the request counts as cancelled, so the panel never blocks on a dialog.
#include <QString>
#include <functional>

class QWidget;

namespace FillPanelDialog {

struct Request {
    // Pairs of a description and a pattern list, separated by a character of code 0.
    QString Filter;
    int Flags = 0;
    QString InitialDir;
};

struct Result {
    short Count = 0;
    // The chosen file's name without its folder (the last one's when several);
    // the dialog makes the chosen folder the current folder.
    QString FileName;
    QString Path;
    bool Cancelled = true;
};

using OpenDialog = std::function<Result(QWidget* owner, bool centreOnOwner, const Request& request)>;

// Installs the dialog; an empty function removes it.
void SetOpenDialog(OpenDialog dialog);
Result ShowOpenDialog(QWidget* owner, bool centreOnOwner, const Request& request);

}
