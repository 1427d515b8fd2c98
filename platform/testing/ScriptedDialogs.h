#pragma once
// Dialogs for tests: each request is recorded and answered from a queue,
// file dialogs from one queue, colour dialogs from another, print and page
// set-up dialogs from a third. A request with no queued answer fails the test
// run loudly. The create and replace questions of Dialogs still go to the
// Prompter, so a test answers those with a ScriptedPrompter.
#include "platform/dlg/Dialogs.h"

#include <QList>
#include <functional>

namespace platform::testing {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Open, Save, Colour, Print, PageSetup };

    struct Request {
        Kind kind = Kind::Open;
        QPointer<QWidget> owner;
        Placement placement = Placement::OnScreen;
        FileRequest file;             // Open, Save
        int colour = 0;               // Colour: the colour it opened on
        std::array<int, 16> custom{}; // Colour: the custom colours offered
        int flags = 0;                // Print
        QString device;               // Print, PageSetup: the printer offered
        short orientation = 0;        // Print, PageSetup
    };

    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // puts back what was installed before

    // File dialogs. A filter index of 0 answers with the filter the dialog
    // opened on (the first when the request named none).
    void answerFiles(const QStringList& paths, int filterIndex = 0);
    void answerCancel();
    void answerFailure(int extendedError);

    // Colour dialogs; the custom colours, when given, are what the user left.
    void answerColour(int colour, std::optional<std::array<int, 16>> custom = std::nullopt);
    void answerColourCancel(std::optional<std::array<int, 16>> custom = std::nullopt);

    // Print and page set-up dialogs: OK after letting `edit` change the
    // printer as the user would, or cancel.
    void answerPrinter(bool ok, std::function<void(Printer&)> edit = {});

    std::optional<int> chooseColour(const ColourRequest& request, std::array<int, 16>& custom) override;
    bool printSetup(QWidget* owner, Placement placement, Printer& printer, int flags) override;
    bool pageSetup(QWidget* owner, Placement placement, Printer& printer) override;

    // Answers queued but not asked for yet.
    int pending() const { return int(files_.size() + colours_.size() + printers_.size()); }

    QList<Request> requests;
    // When not strict, an unanswered dialog is cancelled.
    bool strict = true;

protected:
    FileResult showOpen(const FileRequest& request) override;
    FileResult showSave(const FileRequest& request) override;

private:
    struct ColourAnswer {
        std::optional<int> colour;
        std::optional<std::array<int, 16>> custom;
    };
    struct PrinterAnswer {
        bool ok = false;
        std::function<void(Printer&)> edit;
    };

    FileResult file(Kind kind, const FileRequest& request);
    bool printer(Kind kind, QWidget* owner, Placement placement, Printer& printer, int flags);

    QList<FileResult> files_;
    QList<ColourAnswer> colours_;
    QList<PrinterAnswer> printers_;
    Dialogs* previous_ = nullptr;
};

}
