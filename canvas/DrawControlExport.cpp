// Putting the drawing outside the program: the page as a Windows metafile,
// as an image file or as CNC text, the page handed to the print preview, and
// the picture tool armed with a file to import.
//
// An export or a print is complete or it fails: every shape goes into it,
// however long that takes. One that takes longer than a second shows its
// progress and can be cancelled (ExportProgress); the canvas paints nothing
// meanwhile. Every step that can fail is checked and every error caught: a
// failed export says "Not Saved", a cancelled one says so, and neither leaves
// a file under the name (the writers only put a file in place once all of it
// was written); nothing is reported as done that was not.
#include "canvas/DrawControl.h"

#include "canvas/ExportProgress.h"
#include "canvas/PaintSlices.h"
#include "canvas/PrintPreview.h"
#include "model/CncExport.h"
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/ShapeGroup.h"
#include "platform/dlg/Prompter.h"
#include "platform/print/Printer.h"
#include "platform/rt/RuntimeError.h"
#include "platform/ui/Surface.h"
#include "platform/wmf/MetafileDC.h"
#include "services/Helpers.h"
#include "services/SaveBitmapAs.h"

#include <climits>
#include <exception>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int kWhite = 0xFFFFFF;
// The largest page rendered as one picture: 1 GiB of pixels (16384 x 16384).
// A larger page (the page-size dialog allows 100000 x 100000) is refused
// before anything is allocated.
constexpr qint64 kMaxPagePixels = qint64(1) << 28;

bool Renderable(int w, int h)
{
    return w > 0 && h > 0 && qint64(w) * qint64(h) <= kMaxPagePixels;
}

void Report(const QString& text, int icon, const QString& title = QString())
{
    if (title.isEmpty())
        platform::Prompter::instance().msgBox(text, platform::mb::OKOnly + icon);
    else
        platform::Prompter::instance().msgBox(text, platform::mb::OKOnly + icon, title);
}

QString SavedText(const QString& Filename)
{
    return Filename + QStringLiteral(" Saved OK!");
}

QString NotSavedText(const QString& Filename)
{
    return QStringLiteral("ERROR! ") + Filename + QStringLiteral(" Not Saved!");
}

QString CancelledText(const QString& Filename)
{
    return QStringLiteral("Export cancelled: ") + Filename + QStringLiteral(" was not saved.");
}

// The paths a drawing of the scene draws, in drawing order.
std::vector<PathShape*> DrawnPaths(ShapeGroup& scene)
{
    std::vector<PathShape*> paths;
    scene.AddDrawnPaths(paths);
    return paths;
}

// The export's progress as the pace of a metafile's recording, which also
// stops once the metafile is full: what is left would not go in.
class MetafilePace : public platform::gdi::PaintPace {
public:
    MetafilePace(canvas::ExportProgress& progress, const platform::wmf::MetafileDC& dc) : m_progress(progress), m_dc(dc) {}
    bool Step() override { return !m_dc.full() && m_progress.Step(); }
    bool GivenUp() const override { return m_dc.full() || m_progress.Cancelled(); }

private:
    canvas::ExportProgress& m_progress;
    const platform::wmf::MetafileDC& m_dc;
};

// While it lives, the view is the whole page: nested groups map the view onto
// the surface they draw on, and a page is drawn whole whatever the canvas
// shows. The view the canvas had comes back however the drawing is left.
class PageAsView {
public:
    PageAsView(int w, int h)
    {
        Document::ViewXmin = 0;
        Document::ViewXmax = w;
        Document::ViewYmin = 0;
        Document::ViewYmax = h;
    }
    ~PageAsView()
    {
        Document::ViewXmin = m_xmin;
        Document::ViewXmax = m_xmax;
        Document::ViewYmin = m_ymin;
        Document::ViewYmax = m_ymax;
    }
    PageAsView(const PageAsView&) = delete;
    PageAsView& operator=(const PageAsView&) = delete;

private:
    int m_xmin = Document::ViewXmin, m_xmax = Document::ViewXmax;
    int m_ymin = Document::ViewYmin, m_ymax = Document::ViewYmax;
};

} // namespace

// ---------------------------------------------------------------- rendering

DrawControl::ExportHold::ExportHold(DrawControl& c) : c_(c), batch_(c), outer_(c.m_HoldLayOut)
{
    c_.m_Slices->GiveUp();
    c_.m_HoldLayOut = true;
}

DrawControl::ExportHold::~ExportHold()
{
    c_.m_HoldLayOut = outer_;
    if (!outer_ && !c_.m_PrintingPage && std::exchange(c_.m_LayOutOwed, false)) c_.LayOut();
}

void DrawControl::DeselectForRender()
{
    // A shape may carry a mark without being in the selection list (select
    // all marks every shape): no shape draws one on the exported page.
    bool marked = !Document::Selection.IsEmpty();
    DeselectAll();
    if (Document::TheScene)
        for (const Document::ShapePtr& s : Document::TheScene->SceneObjects) {
            if (s->Selected()) s->SetSelected(false), marked = true;
            if (s->EditPoint()) s->SetEditPoint(false), marked = true;
        }
    // The page on the screen shows no marks any more either; a page without
    // any needs no repaint (on a large drawing that is most of an export).
    if (marked) Redraw();
}

bool DrawControl::RenderPageOnHidden(bool SetWsc, canvas::ExportProgress* progress)
{
    // Shapes draw for one paint at a time: the page on the screen waits.
    m_Slices->GiveUp();
    const int w = m_CanvasWidth;
    const int h = m_CanvasHeight;
    if (!Renderable(w, h)) return false;
    m_PicHidden->SetPicture(platform::gdi::Picture());
    m_PicHidden->resize(w, h);
    // The surface holds no image when one of this size cannot be allocated.
    if (m_PicHidden->image().size() != QSize(w, h)) return false;
    m_PicHidden->SetAutoRedraw(true);
    if (SetWsc) {
        // Pixels, with the world mapping of the drawing onto the whole surface.
        m_PicHidden->SetScaleMode(3);
        m_PicHidden->SetBackColor(kWhite);
    } else {
        // One unit a pixel: page coordinates are the picture's pixels.
        m_PicHidden->SetScaleMode(0);
        m_PicHidden->SetScaleLeft(0);
        m_PicHidden->SetScaleTop(0);
        m_PicHidden->SetScaleWidth(float(w));
        m_PicHidden->SetScaleHeight(float(h));
        using Box = platform::Surface::LineBox;
        m_PicHidden->Line(0, 0, float(w), float(h), kWhite, Box::BF);
        const short fill = m_PicHidden->FillStyle();
        m_PicHidden->SetFillStyle(1);
        m_PicHidden->Line(0, 0, float(w), float(h), 0, Box::B);
        m_PicHidden->SetFillStyle(fill);
    }
    if (const std::shared_ptr<ShapeGroup> scene = Document::TheScene) {
        const PageAsView view(w, h);
        if (progress) {
            progress->Drawing(qint64(DrawnPaths(*scene).size()));
            // Every shape checks in with the progress; a cancel passes over the rest.
            const platform::gdi::PaintPace::Scope pace(progress);
            DrawShapes(*scene, *m_PicHidden, SetWsc, false);
        } else {
            DrawShapes(*scene, *m_PicHidden, SetWsc, false);
        }
    }
    return true;
}

// ---------------------------------------------------------------- metafile

bool DrawControl::FileExport(const QString& Filename)
{
    // Metafile coordinates are 16 bits: a larger page cannot be recorded as it is.
    if (m_CanvasWidth > SHRT_MAX || m_CanvasHeight > SHRT_MAX) {
        Report(QStringLiteral("The page is too large for a metafile."), platform::mb::Exclamation);
        Report(NotSavedText(Filename), platform::mb::OKOnly);
        return false;
    }
    enum class Outcome { NotCreated, Saved, Cancelled, Full, NotClosed, Failed } outcome = Outcome::Failed;
    {
        const ExportHold hold(*this);
        canvas::ExportProgress progress(this, QStringLiteral("Export"));
        try {
            platform::wmf::MetafileDC dc(Filename);
            if (!dc.isOpen()) {
                outcome = Outcome::NotCreated;
            } else {
                // The page, whatever part of it the canvas shows at the moment.
                dc.setWindowOrg(QPoint(0, 0));
                dc.setWindowExt(QSize(m_CanvasWidth, m_CanvasHeight));
                if (const std::shared_ptr<ShapeGroup> scene = Document::TheScene) {
                    progress.Drawing(qint64(DrawnPaths(*scene).size()));
                    MetafilePace pace(progress, dc);
                    const platform::gdi::PaintPace::Scope scope(&pace);
                    scene->DrawInMetafile(dc);
                }
                // A metafile never closed is abandoned: nothing goes under the name.
                if (progress.Cancelled()) {
                    outcome = Outcome::Cancelled;
                } else if (dc.full()) {
                    outcome = Outcome::Full;
                } else {
                    progress.Writing(Filename);
                    if (dc.close([&progress] { return progress.Step(); }))
                        outcome = Helpers::FileExists(Filename) ? Outcome::Saved : Outcome::Failed;
                    else
                        outcome = progress.Cancelled() ? Outcome::Cancelled : Outcome::NotClosed;
                }
            }
        } catch (const std::exception&) {
            // A drawing too large to record, or a failed write: the file is not there.
            outcome = progress.Cancelled() ? Outcome::Cancelled : Outcome::Failed;
        }
        progress.Close();
    }
    switch (outcome) {
    case Outcome::NotCreated:
        Report(QStringLiteral("Error creating the metafile."), platform::mb::Exclamation);
        return false;
    case Outcome::Saved:
        Report(SavedText(Filename), platform::mb::OKOnly);
        return true;
    case Outcome::Cancelled:
        Report(CancelledText(Filename), platform::mb::Information);
        return false;
    case Outcome::Full:
        Report(QStringLiteral("The drawing is too large for a metafile."), platform::mb::Exclamation);
        break;
    case Outcome::NotClosed:
        Report(QStringLiteral("Error closing the metafile."), platform::mb::Exclamation);
        break;
    case Outcome::Failed:
        break;
    }
    Report(NotSavedText(Filename), platform::mb::OKOnly);
    return false;
}

// ---------------------------------------------------------------- image file

bool DrawControl::FileExportBitmap(const QString& Filename)
{
    bool saved = false;
    bool cancelled = false;
    bool tooLarge = false;
    {
        // The marks taken off are painted away once the export is over.
        const ExportHold hold(*this);
        canvas::ExportProgress progress(this, QStringLiteral("Export"));
        bool started = false;
        try {
            DeselectForRender();
            // A page that cannot be held as one picture is refused before anything is drawn.
            const bool rendered = RenderPageOnHidden(false, &progress);
            tooLarge = !rendered;
            if (rendered && !progress.Cancelled()) {
                // The rendered page stays as the hidden picture until the next export or print.
                m_PicHidden->SetPicture(m_PicHidden->Image());
                progress.Writing(Filename);
                started = SaveBitmapAs::GdiPlusStart(1);
                if (started)
                    saved = SaveBitmapAs::SaveImageAs(m_PicHidden->Picture(), Filename,
                                                      [&progress] { return progress.Step(); });
            }
        } catch (const std::exception&) {
            saved = false;
        }
        if (started) SaveBitmapAs::GdiPlusStop();
        cancelled = !saved && progress.Cancelled();
        progress.Close();
    }
    // A library that would not start is a failure like any other: the user
    // is told the file was not saved rather than nothing at all.
    if (saved) {
        Report(SavedText(Filename), platform::mb::Information);
    } else if (cancelled) {
        Report(CancelledText(Filename), platform::mb::Information);
    } else {
        // The user learns why, as a metafile's export and a print say it.
        if (tooLarge) Report(QStringLiteral("The page is too large for a picture file."), platform::mb::Exclamation);
        Report(NotSavedText(Filename), platform::mb::Critical);
    }
    return saved;
}

// ---------------------------------------------------------------- CNC text

bool DrawControl::FileExportCnc(const QString& Filename)
{
    bool saved = false;
    bool cancelled = false;
    {
        const ExportHold hold(*this);
        canvas::ExportProgress progress(this, QStringLiteral("Export"));
        // The capture is on only while a path hands its points over: whatever
        // else draws meanwhile (the progress window lets windows paint) adds
        // nothing.
        struct CaptureOff {
            ~CaptureOff() { CncExport::SetExportMode(false); }
        } captureOff;
        try {
            CncExport::CncFile file(Filename);
            bool written = file.IsOpen();
            if (written && Document::TheScene) {
                const std::shared_ptr<ShapeGroup> scene = Document::TheScene;
                // The shapes stay while their paths are written.
                const std::vector<Document::ShapePtr> held = scene->SceneObjects.vector();
                // Every unlocked path of the drawing, seen or not, in drawing
                // order; each path's positions go to the file as they come.
                const std::vector<PathShape*> paths = DrawnPaths(*scene);
                progress.Drawing(qint64(paths.size()));
                for (PathShape* path : paths) {
                    if (!progress.Step()) break;
                    CncExport::SetExportMode(true);
                    path->Draw(nullptr, true);
                    written = file.Write(CncExport::CollectedPaths());
                    CncExport::SetExportMode(false);
                    if (!written) break;
                }
            }
            if (written && !progress.Cancelled()) {
                progress.Writing(Filename);
                saved = file.Commit() && Helpers::FileExists(Filename);
            }
        } catch (const std::exception&) {
            saved = false;
        }
        cancelled = !saved && progress.Cancelled();
        progress.Close();
    }
    if (saved)
        Report(SavedText(Filename), platform::mb::OKOnly);
    else if (cancelled)
        Report(CancelledText(Filename), platform::mb::Information);
    else
        Report(NotSavedText(Filename), platform::mb::OKOnly);
    return saved;
}

// ---------------------------------------------------------------- printing

bool DrawControl::PrintDraw()
{
    // Without a printer the page can still go to a PDF file when one was named.
    if (platform::Printer::printers().isEmpty() && platform::Printer::pdfOutput().isEmpty()) {
        Report(QStringLiteral("No printer"), platform::mb::Critical, QStringLiteral("Printing"));
        return false;
    }

    // Whatever happens, the canvas paints again and shows the view it had.
    struct Restore {
        DrawControl& c;
        int xmin = Document::ViewXmin, xmax = Document::ViewXmax;
        int ymin = Document::ViewYmin, ymax = Document::ViewYmax;
        ~Restore()
        {
            c.m_PrintingPage = false;
            c.m_PicHidden->SetPicture(platform::gdi::Picture());
            c.m_PicHidden->SetBackColor(kWhite);
            if (Renderable(c.m_CanvasWidth, c.m_CanvasHeight)) c.m_PicHidden->resize(c.m_CanvasWidth, c.m_CanvasHeight);
            Document::ViewXmin = xmin;
            Document::ViewXmax = xmax;
            Document::ViewYmin = ymin;
            Document::ViewYmax = ymax;
        }
    };

    bool shown = false;
    bool cancelled = false;
    QString failure;
    const ExportHold hold(*this);
    try {
        Restore restore{*this};
        Document::ViewXmin = 0;
        Document::ViewXmax = m_CanvasWidth;
        Document::ViewYmin = 0;
        Document::ViewYmax = m_CanvasHeight;
        m_PrintingPage = true;
        DeselectForRender(); // no repaint: painting waits while the page is printed
        bool rendered = false;
        {
            // Its window goes before the preview shows.
            canvas::ExportProgress progress(this, QStringLiteral("Printing"));
            rendered = RenderPageOnHidden(true, &progress);
            cancelled = rendered && progress.Cancelled();
        }
        if (!rendered) {
            failure = QStringLiteral("The page is too large to print.");
        } else if (!cancelled) {
            m_PicHidden->SetPicture(m_PicHidden->Image());
            PrintPreview preview(this);
            preview.ShowForm(m_PicHidden->Picture());
            shown = true;
        }
    } catch (const platform::RuntimeError& e) {
        failure = e.description;
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("The page is too large to print.");
    } catch (const std::exception&) {
        failure = QStringLiteral("Printer error");
    }
    // The marks of the deselected shapes go from the screen too.
    Redraw();
    if (cancelled && failure.isEmpty())
        Report(QStringLiteral("Printing cancelled: nothing was printed."), platform::mb::Information,
               QStringLiteral("Printing"));
    if (!failure.isEmpty()) Report(failure, platform::mb::Critical, QStringLiteral("Printing"));
    return shown && failure.isEmpty();
}

// ---------------------------------------------------------------- import

void DrawControl::ImportPicture(const QString& Filename)
{
    // Straight to the picture tool: the Pattern property would also hand the
    // file to every selected shape as its fill.
    m_Pattern = Filename;
    SelectTool(15);
}
