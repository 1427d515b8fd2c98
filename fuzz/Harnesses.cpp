#include "fuzz/Harnesses.h"

#include "canvas/DrawControl.h"
#include "canvas/PaintSlices.h"
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/PictureBlock.h"
#include "platform/sys/Memory.h"
#include "model/RecordTokens.h"
#include "model/ShapeGroup.h"
#include "model/UndoHistory.h"
#include "panels/FontFileInfo.h"
#include "panels/PaletteFiles.h"
#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"
#include "platform/gdi/Region.h"
#include "platform/imaging/Imaging.h"
#include "platform/rt/Cp1252.h"
#include "platform/sys/Settings.h"
#include "platform/text/Fonts.h"
#include "platform/ui/PropertyBag.h"
#include "platform/wmf/MetafileDC.h"
#include "platform/wmf/Player.h"
#include "services/Base64.h"
#include "shapes/ShapeFactory.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <new>

namespace fuzz {

namespace {

using platform::RuntimeError;

// Message boxes (a group that left shapes out says so) must not wait for a click.
class SilentPrompter : public platform::Prompter {
public:
    int msgBox(const QString&, int, const QString&) override { return platform::mb::OK; }
    QString inputBox(const QString&, const QString&, const QString&) override { return QString(); }
};

QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Runs one reading; the errors a reader raises on purpose are its answer to
// bad input, and an allocation refused is the memory cap doing its work.
template <class F>
void guarded(F&& step)
{
    try {
        step();
    } catch (const RuntimeError&) {
    }
}

// The page a new drawing has, as the canvas starts.
constexpr int kNewPageWidth = 794;
constexpr int kNewPageHeight = 1124;
// About the canvas the main window lays out on a full-HD screen (1920 x 1080
// less the window's frame, menus, tool bars, colour strip and status bar).
constexpr QSize kCanvasSize(1800, 820);

// How long the page of a drawing opened is painted at the most: a crafted
// drawing may take far longer to paint whole, which the program does in
// slices while the user goes on working.
constexpr qint64 kPaintWatchedMs = 2000;

// The program's one canvas, shown (off screen) at its size: opening a
// drawing fits the page into it and draws everything on the page, in the
// slices the program paints in.
DrawControl& drawingCanvas()
{
    static DrawControl* const canvas = [] {
        canvas::PaintSlices::SetSliceMilliseconds(30);
        auto* c = new DrawControl; // lives as long as the process
        c->setAttribute(Qt::WA_DontShowOnScreen);
        c->ReadProperties(platform::PropertyBag());
        c->resize(kCanvasSize);
        c->show();
        return c;
    }();
    return *canvas;
}

// A picture file imported into a drawing (the Import command, a picture or
// fill file): drawn at its own size on white, a metafile at its natural
// size scaled down to the vector pixel cap.
void importPicture(const QByteArray& bytes)
{
    platform::imaging::loadOnBackground(bytes, QStringLiteral("fuzz"), QSize(-1, -1), 0xFFFFFF,
                                        platform::imaging::Fit::Stretch);
}

} // namespace

void Prepare()
{
    static bool done = false;
    if (done) return;
    done = true;
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_FONT_DPI", "96");
        static QTemporaryDir home;
        const QByteArray root = home.path().toLocal8Bit();
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_RUNTIME_DIR", root + "/runtime");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        QDir().mkpath(home.path() + "/runtime");
        QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        static int argc = 1;
        static char name[] = "quorvel-fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives as long as the process
        platform::text::installFonts();
    }
    platform::wmf::installVectorCodec();
    ShapeFactory::Install();
    // Pictures and the shapes of a drawing take their limits from the
    // machine's memory: the harnesses run as on a machine of 384 MB, whose
    // pictures (half of it) stay within what the fuzzers allow one
    // allocation (256 MB), and whose drawings make at most some 786,000
    // shapes, whatever machine they run on.
    platform::sys::testing::setPhysicalMemoryBytes(std::int64_t(384) << 20);
    static SilentPrompter prompter;
    platform::Prompter::install(&prompter);
}

int DrawingText(const std::uint8_t* data, std::size_t size)
{
    // Opened from a file, as the program opens one: read, split, its shapes
    // built, its first undo snapshot taken and the whole page drawn on the
    // canvas. Each input starts from the page a new drawing has, so that what
    // it costs does not depend on the input before it.
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fuzz.qrvl"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    DrawControl& canvas = drawingCanvas();
    canvas.SetCanvasWidth(kNewPageWidth);
    canvas.SetCanvasHeight(kNewPageHeight);
    canvas.SetBackColor(0xFFFFFF);
    guarded([&] {
        if (!canvas.OpenDraw(path, QStringLiteral("fuzz.qrvl")) || !Document::UndoList ||
            Document::UndoList->IsEmpty())
            return;
        // The page goes on painting in slices, as the program paints it, for
        // as long as a user would watch it; then input gives it up.
        QElapsedTimer watching;
        watching.start();
        while (canvas.Painting() && watching.elapsed() < kPaintWatchedMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        canvas.GiveUpPaint();
        // Clicks over the canvas ask every shape under them from the top.
        for (int y = 1; y < 4; ++y)
            for (int x = 1; x < 4; ++x)
                Document::FindObjectAt(float(kCanvasSize.width() * x / 4), float(kCanvasSize.height() * y / 4));
        // What the program writes of it (the undo snapshot is the text a
        // save writes) must read again.
        const QString written = Document::UndoList->Item(Document::UndoList->Count());
        QStringView rest(written), name, value;
        RecordTokens::ParseToken(rest, name, value);
        ShapeGroup again;
        again.SetSerialization(value.toString());
    });
    // The drawing and its undo history go, without another redraw.
    Document::TheScene = std::make_shared<ShapeGroup>();
    Document::UndoList = Document::NewUndoList();
    Document::UndoIndex = 0;
    return 0;
}

int Base64(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    guarded([&] { Base64::EncodeBase64(Base64::DecodeBase64(text)); });
    guarded([&] { PictureBlock::Decode(text); });
    return 0;
}

int StyleText(const std::uint8_t* data, std::size_t size)
{
    const QString text = platform::cp1252::decode(bytesOf(data, size));
    guarded([&] {
        PathShape path;
        path.SetSerialization(text);
        path.Serialization();
    });
    ShapeGroup group;
    Geometry::TransformMatrix matrix;
    QStringView rest(text), key, value;
    while (!rest.isEmpty()) {
        RecordTokens::ParseToken(rest, key, value);
        guarded([&] { RecordTokens::ReadStyleValue(group, key, value); });
        guarded([&] { RecordTokens::ReadMatrixText(value, matrix); });
    }
    RecordTokens::WriteStyleText(group);
    RecordTokens::WriteMatrixText(matrix);
    return 0;
}

int Palette(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    for (PaletteFiles::Reader reader : {PaletteFiles::Reader::Strip, PaletteFiles::Reader::Dialog}) {
        if (const auto p = PaletteFiles::ParsePalette(bytes, reader)) PaletteFiles::FormatPalette(p->Colors);
    }
    return 0;
}

int FontFile(const std::uint8_t* data, std::size_t size)
{
    QBuffer buffer;
    buffer.setData(bytesOf(data, size));
    if (!buffer.open(QIODevice::ReadOnly)) return 0;
    FontFileInfo::ReadTables(buffer);
    return 0;
}

int Image(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    // As a drawing's embedded picture is decoded, and as an imported file is.
    // A metafile is drawn the same way by both, at its own size: once will do.
    if (!platform::wmf::naturalSize(bytes)) guarded([&] { platform::imaging::loadFromData(bytes); });
    guarded([&] { importPicture(bytes); });
    return 0;
}

int Metafile(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    if (!platform::wmf::naturalSize(bytes)) return 0;
    guarded([&] { importPicture(bytes); });
    {
        platform::wmf::MetafileDC recorder;
        platform::wmf::play(bytes, recorder, QRect(0, 0, 300, 200));
        recorder.data();
    }
    return 0;
}

int RegionData(const std::uint8_t* data, std::size_t size)
{
    const platform::gdi::Region region = platform::gdi::Region::fromRegionData(bytesOf(data, size));
    region.toRegionData();
    region.box();
    return 0;
}

int Settings(const std::uint8_t* data, std::size_t size)
{
    const QString path = platform::sys::Settings::filePath();
    QDir().mkpath(QFileInfo(path).path());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
        // A new time stamp for every input, so the settings cache never
        // mistakes it for the one before.
        static qint64 tick = 0;
        file.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000'000 + ++tick), QFileDevice::FileModificationTime);
    }
    platform::sys::Settings::get(QStringLiteral("Main"), QStringLiteral("ScaleMode"), QStringLiteral("3"));
    platform::sys::Settings::get(QStringLiteral("MRU"), QStringLiteral("1"));
    platform::sys::Settings::get(QStringLiteral("DRAWCONTROL"), QStringLiteral("DrawRuler"));
    return 0;
}

const std::vector<Harness>& All()
{
    static const std::vector<Harness> all = {
        {"drawing", &DrawingText}, {"base64", &Base64},   {"style", &StyleText},
        {"palette", &Palette},     {"font", &FontFile},   {"image", &Image},
        {"metafile", &Metafile},   {"region", &RegionData}, {"settings", &Settings},
    };
    return all;
}

}
