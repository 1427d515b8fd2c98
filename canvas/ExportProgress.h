#pragma once
// The progress of an export or a print the user waits for, in two stages:
// the shapes drawn of all, then the file written. It is the pace of the
// page's paint (the paint checks in between its shapes), so a cancel gives
// the rest of the paint up; the file's writer checks in between its pieces.
// The platform's progress window shows once the task has taken a second.
#include "platform/gdi/PaintPace.h"

#include <QString>

#include <memory>

class QWidget;

namespace platform {
class ProgressTask;
}

namespace canvas {

class ExportProgress : public platform::gdi::PaintPace {
public:
    ExportProgress(QWidget* owner, const QString& title);
    ~ExportProgress() override;
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    // The shapes are drawn: one step for each of `shapes`.
    void Drawing(qint64 shapes);
    // The file is written: a step for each piece, of a number not known.
    void Writing(const QString& file);

    // platform::gdi::PaintPace: one more step done; false once cancelled.
    bool Step() override;
    // A cancelled export passes over the rest of the page at once.
    bool GivenUp() const override { return m_Cancelled; }
    bool Cancelled() const;
    // The window goes, before the outcome is told.
    void Close();

private:
    std::unique_ptr<platform::ProgressTask> m_Task;
    qint64 m_Done = 0;
    bool m_Cancelled = false;
};

}
