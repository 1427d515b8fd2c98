// Putting the drawing outside the program: the page as a Windows metafile or
// as an image file, the page handed to the print preview, and the picture
// tool armed with a file to import.
//
// Every step that can fail is checked and every error caught: a failed export
// says "Not Saved" and leaves no file under the name (the writers only put a
// file in place once all of it was written); nothing is reported as done
// that was not.
#include "canvas/DrawControl.h"

#include "canvas/PaintSlices.h"
#include "canvas/PrintPreview.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "platform/dlg/Prompter.h"
#include "platform/print/Printer.h"
#include "platform/rt/RuntimeError.h"
#include "platform/ui/Surface.h"
#include "platform/wmf/MetafileDC.h"
#include "services/Helpers.h"
#include "services/SaveBitmapAs.h"

#include <exception>
#include <new>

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

} // namespace

// ---------------------------------------------------------------- rendering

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

bool DrawControl::RenderPageOnHidden(bool SetWsc)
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
    if (Document::TheScene) DrawShapes(*Document::TheScene, *m_PicHidden, SetWsc, false);
    return true;
}

// ---------------------------------------------------------------- metafile

bool DrawControl::FileExport(const QString& Filename)
{
    bool closed = false;
    try {
        platform::wmf::MetafileDC dc(Filename);
        if (!dc.isOpen()) {
            Report(QStringLiteral("Error creating the metafile."), platform::mb::Exclamation);
            return false;
        }
        m_Slices->GiveUp();
        // The page, whatever part of it the canvas shows at the moment.
        dc.setWindowOrg(QPoint(0, 0));
        dc.setWindowExt(QSize(m_CanvasWidth, m_CanvasHeight));
        if (Document::TheScene) Document::TheScene->DrawInMetafile(dc);
        closed = dc.close();
        if (!closed) Report(QStringLiteral("Error closing the metafile."), platform::mb::Exclamation);
    } catch (const std::exception&) {
        // A drawing too large to record, or a failed write: the file is not there.
        closed = false;
    }
    const bool saved = closed && Helpers::FileExists(Filename);
    Report(saved ? SavedText(Filename) : NotSavedText(Filename), platform::mb::OKOnly);
    return saved;
}

// ---------------------------------------------------------------- image file

bool DrawControl::FileExportBitmap(const QString& Filename)
{
    bool saved = false;
    bool started = false;
    try {
        DeselectForRender();
        if (RenderPageOnHidden(false)) {
            // The rendered page stays as the hidden picture until the next export or print.
            m_PicHidden->SetPicture(m_PicHidden->Image());
            started = SaveBitmapAs::GdiPlusStart(1);
            if (started) saved = SaveBitmapAs::SaveImageAs(m_PicHidden->Picture(), Filename);
        }
    } catch (const std::exception&) {
        saved = false;
    }
    if (started) SaveBitmapAs::GdiPlusStop();
    // A library that would not start is a failure like any other: the user
    // is told the file was not saved rather than nothing at all.
    if (saved)
        Report(SavedText(Filename), platform::mb::Information);
    else
        Report(NotSavedText(Filename), platform::mb::Critical);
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
    QString failure;
    try {
        Restore restore{*this};
        Document::ViewXmin = 0;
        Document::ViewXmax = m_CanvasWidth;
        Document::ViewYmin = 0;
        Document::ViewYmax = m_CanvasHeight;
        m_PrintingPage = true;
        DeselectForRender(); // no repaint: painting waits while the page is printed
        if (!RenderPageOnHidden(true)) {
            failure = QStringLiteral("The page is too large to print.");
        } else {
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
