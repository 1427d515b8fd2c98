// The Bitmap menu: every effect of the engine on the current picture shape's
// picture, at once with the item's fixed parameter or through the filter
// dialog, and the colour question that some items and the dialog ask.
#include "app/MainWindow.h"

#include "canvas/DrawControl.h"
#include "effects/FilterDialog.h"
#include "effects/FilterEngine.h"
#include "model/PictureBlock.h"
#include "platform/dlg/Prompter.h"
#include "platform/gdi/Picture.h"
#include "platform/rt/Conversions.h"
#include "platform/ui/Cursors.h"
#include "services/CommonDialog.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <limits>

namespace {

// What an item asks before it runs its effect.
enum class Ask {
    Nothing,
    Colour,    // the effect's parameter is a colour the user picks
    BlockSize, // Pixelize: a block size typed into an input box
};

struct BitmapItem {
    const char* name; // the item's object name: array and index ("mnu_Edges3")
    int id;           // the engine's effect number
    int parameter;
    Ask ask = Ask::Nothing;
};

// Each item runs the effect its caption names; the Edges items 11 to 13 run
// Wave, Crease and Stranges with the filter dialog's default parameters.
// Fog takes the dialog's default step too: with 0 it would change nothing.
const BitmapItem kBitmapItems[] = {
    {"mnu_Definition1", 5, 0},
    {"mnu_Definition2", 3, 0},
    {"mnu_Definition3", 1, 2},
    {"mnu_Definition4", 1, 0},
    {"mnu_Definition5", 4, 6},
    {"mnu_Definition6", 4, 12},
    {"mnu_Definition7", 15, 0, Ask::BlockSize},
    {"mnu_Definition8", 45, 0},
    {"mnu_Definition9", 40, 50},
    {"mnu_Edges1", 8, 0, Ask::Colour},
    {"mnu_Edges2", 9, 0, Ask::Colour},
    {"mnu_Edges3", 10, 0, Ask::Colour},
    {"mnu_Edges4", 11, 0, Ask::Colour},
    {"mnu_Edges5", 13, 0},
    {"mnu_Edges6", 6, 2},
    {"mnu_Edges7", 7, 0, Ask::Colour},
    {"mnu_Edges8", 27, 0},
    {"mnu_Edges9", 32, 0},
    {"mnu_Edges10", 38, 0},
    {"mnu_Edges11", 42, 5},
    {"mnu_Edges12", 43, 512},
    {"mnu_Edges13", 39, 50},
    {"mnu_Colors1", 12, 0},
    {"mnu_Colors21", 18, 0xB4B4B4},
    {"mnu_Colors22", 19, 0},
    {"mnu_Colors23", 20, 0},
    {"mnu_Colors24", 21, 15},
    {"mnu_Colors25", 22, 15},
    {"mnu_Colors26", 23, 15},
    {"mnu_Colors3", 2, 0},
    {"mnu_Colors41", 16, 1},
    {"mnu_Colors42", 16, 2},
    {"mnu_Colors43", 16, 3},
    {"mnu_Colors44", 16, 4},
    {"mnu_Colors45", 16, 5},
    {"mnu_Colors5", 24, 0},
    {"mnu_Colors6", 29, 50},
    {"mnu_Colors7", 31, 40},
    {"mnu_Colors8", 44, 0},
    {"mnu_Colors9", 47, 0},
    {"mnu_Colors10", 46, 0},
    {"mnu_Intensity1", 14, 10},
    {"mnu_Intensity2", 14, -10},
    {"mnu_Intensity3", 17, 20},
    {"mnu_Intensity4", 17, -20},
    {"mnu_Intensity5", 25, 0},
    {"mnu_Intensity6", 26, 0},
    {"mnu_Intensity7", 28, 0},
    {"mnu_Intensity8", 30, 50},
    {"mnu_Intensity9", 30, -50},
    {"mnu_Other1", 33, 20},
    {"mnu_Other2", 34, 0},
    {"mnu_Other3", 35, 0},
    {"mnu_Other4", 36, 0},
    {"mnu_Other5", 37, 0},
};

// The colour an item's question starts from, every time.
constexpr int kStartColour = 0xB4B4B4; // RGB(180, 180, 180)

const BitmapItem* FindItem(const QString& name)
{
    for (const BitmapItem& item : kBitmapItems)
        if (name == QLatin1String(item.name)) return &item;
    return nullptr;
}

// Swallows the user's input to every window while an effect started from the
// menus runs: the effect lets the event loop run between rows, and a click or
// key then must not delete or replace the picture under it. Paints and timers
// still go through, so the window keeps showing itself.
class InputBlock : public QObject {
public:
    InputBlock() { qApp->installEventFilter(this); }
    ~InputBlock() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: return true;
        default: return false;
        }
    }
};

// Tells the user why an effect does nothing to the current picture shape
// when its picture is kept as read without being shown (beyond a limit);
// true then.
bool ToldPictureNotShown(const Document::ShapePtr& shape)
{
    const auto block = shape && shape->TypeDraw() == 10 ? shape->HeldPictureBlock() : nullptr;
    if (!block || !block->IsPlaceholder()) return false;
    platform::Prompter::instance().msgBox(
        QStringLiteral("This picture is not shown: it is larger than this computer's memory allows.\r\n"
                       "Effects need its pixels; it stays in the drawing as it is."),
        platform::mb::OKOnly + platform::mb::Exclamation);
    return true;
}

// The block size a Pixelize answer names: its leading number, rounded halves
// to even; 0 when there is none or it lies outside the 32-bit range.
int BlockSize(const QString& answer)
{
    const double n = platform::rt::roundHalfEven(platform::rt::val(answer));
    if (!(n > 0) || n > double(std::numeric_limits<int>::max())) return 0;
    return int(n);
}

} // namespace

void MainWindow::BuildBitmapCommands()
{
    for (const BitmapItem& item : kBitmapItems) {
        const QString name = QString::fromLatin1(item.name);
        if (QAction* action = m_Items.value(name)) {
            m_Commands.insert(name, [this, name] { BitmapEffect_Click(name); });
            connect(action, &QAction::triggered, this, [this, name] {
                if (!m_EffectRunning) BitmapEffect_Click(name);
            });
        }
    }
    if (QAction* filter = m_Items.value(QStringLiteral("mnuFilter"))) {
        m_Commands.insert(QStringLiteral("mnuFilter"), [this] { ShowFilterDialog(); });
        connect(filter, &QAction::triggered, this, [this] {
            if (!m_EffectRunning) ShowFilterDialog();
        });
    }
    // The filter dialog asks its colours through this window.
    FilterDialogHooks::install(this);
    auto* self = static_cast<FilterDialogHooks*>(this);
    connect(this, &QObject::destroyed, [self] {
        if (FilterDialogHooks::instance() == self) FilterDialogHooks::install(nullptr);
    });
}

void MainWindow::BitmapEffect_Click(const QString& name)
{
    const BitmapItem* item = FindItem(name);
    if (!item || ToldPictureNotShown(TheCanvas->Obj)) return;
    platform::HourglassGuard busy;
    int parameter = item->parameter;
    bool run = true;
    if (item->ask == Ask::Colour) {
        int colour = kStartColour;
        run = ShowColor(colour);
        parameter = colour;
    } else if (item->ask == Ask::BlockSize) {
        parameter = BlockSize(platform::Prompter::instance().inputBox(QStringLiteral("Number pixel"),
                                                                      QStringLiteral("Pixelize"), QStringLiteral("5")));
        run = parameter > 0;
    }
    if (run) ApplyBitmapFilter(item->id, parameter);
    TheCanvas->Redraw();
}

void MainWindow::ApplyBitmapFilter(int id, int parameter)
{
    if (m_EffectRunning || FilterEngine::FilterBusy) return;
    const platform::gdi::Picture pic = TheCanvas->ObjPicture();
    if (pic.Type() != platform::gdi::Picture::BitmapType) return;
    const Document::ShapePtr shape = TheCanvas->Obj;

    // The engine works on its own copy of the pixels; the shape's picture
    // changes only when the result is handed back.
    QImage pixels = pic.image();
    int progress = 0;
    {
        m_EffectRunning = true;
        InputBlock block;
        FilterEngine::ApplyFilter(id, pixels, parameter, progress);
        m_EffectRunning = false;
    }
    // A failed effect ("Filter Error" was shown) leaves the drawing as it was:
    // no change mark, no undo step.
    if (FilterEngine::LastRunFailed || pixels.isNull()) return;
    if (TheCanvas->Obj != shape) return;
    TheCanvas->SetObjPicture(platform::gdi::Picture::fromImage(pixels));
}

void MainWindow::ShowFilterDialog()
{
    if (ToldPictureNotShown(TheCanvas->Obj)) return;
    platform::gdi::Picture pic = TheCanvas->ObjPicture();
    if (pic.Type() != platform::gdi::Picture::BitmapType) return;
    const platform::gdi::Picture before = pic;
    if (FilterDialog::ShowForm(pic)) return;
    // OK with nothing changed is no change of the drawing.
    if (pic.Type() != platform::gdi::Picture::BitmapType || pic.sameAs(before) || pic.image() == before.image())
        return;
    TheCanvas->SetObjPicture(pic);
    TheCanvas->Redraw();
}

bool MainWindow::ShowColor(int& color)
{
    CommonDialog::ColorDialogRecord.rgbResult = color;
    const CommonDialog::ColorDialogResult r = CommonDialog::ShowColorDialog(this, false);
    if (r.Cancelled) return false;
    color = r.Color;
    return true;
}
