/*
 * Reports an export's progress through a platform progress task opened on construction; Drawing
 * and Writing each start a stage and restart the count, Step advances it, and Close ends the task.
 */
#include "canvas/ExportProgress.h"

#include "platform/dlg/Progress.h"

#include <QFileInfo>
#include <QLocale>

namespace canvas {

ExportProgress::ExportProgress(QWidget* owner, const QString& title)
    : m_Task(platform::Progress::instance().begin(title, owner))
{
}

ExportProgress::~ExportProgress() = default;

void ExportProgress::Drawing(qint64 shapes)
{
    m_Done = 0;
    if (m_Task)
        m_Task->stage(QStringLiteral("Drawing %1 shapes").arg(QLocale::c().toString(shapes)), shapes);
}

void ExportProgress::Writing(const QString& file)
{
    m_Done = 0;
    if (m_Task) m_Task->stage(QStringLiteral("Writing %1").arg(QFileInfo(file).fileName()), 0);
}

bool ExportProgress::Step()
{
    if (m_Cancelled) return false;
    // A refused step latches the cancel, so later Steps return false without reaching the task;
    // with no task, steps succeed until then.
    if (m_Task && !m_Task->step(++m_Done)) m_Cancelled = true;
    return !m_Cancelled;
}

bool ExportProgress::Cancelled() const
{
    return m_Cancelled;
}

void ExportProgress::Close()
{
    m_Task.reset();
}

}
