/*
 * Sets up the process-wide services tests rely on, builds test data paths and turns a raised
 * runtime error into its number. MachineMemory overrides the machine's memory size for its
 * lifetime. The rest make PNG bytes and read and write whole files, and blocksIn walks a drawing
 * file's text to collect what each Image block holds.
 */
#include "support/TestSupport.h"

#include "platform/sys/Memory.h"

#include "platform/rt/RuntimeError.h"
#include "platform/testing/ScriptedProgress.h"
#include "platform/text/Fonts.h"
#include "platform/wmf/Player.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace testsupport {

void installTestEnvironment()
{
    platform::text::installFonts();
    platform::wmf::installVectorCodec();
    // Long exports and prints pump no events behind a test's back: a test
    // that wants the real progress window installs it itself.
    static platform::testing::ScriptedProgress quietProgress;
}

QString dataPath(const QString& name)
{
    return QStringLiteral(QUORVEL_TEST_DATA "/") + name;
}

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        // Only runtime errors are caught here; any other exception passes on to the test.
        return e.number;
    }
    return 0;
}

MachineMemory::MachineMemory(std::int64_t bytes)
{
    // The platform then reports this much physical memory, and the picture and shape limits follow
    // from it.
    platform::sys::testing::setPhysicalMemoryBytes(bytes);
}

MachineMemory::~MachineMemory()
{
    platform::sys::testing::setPhysicalMemoryBytes(0);
}

namespace {

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

} // namespace

QString pngBlock(const QImage& image)
{
    return QString::fromLatin1(pngBytes(image).toBase64());
}

QByteArray blankPng(int w, int h)
{
    QImage image(w, h, QImage::Format_Mono);
    image.fill(1);
    return pngBytes(image);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure, just as a file that cannot be opened does.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

std::vector<QByteArray> blocksIn(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    std::vector<QByteArray> out;
    const QByteArray lead("Image (\r\n");
    // Each search resumes at the block's closing parenthesis. For "Image (\r\n  xyz\r\n)", the
    // block is "xyz" once trimmed.
    for (qsizetype at = bytes.indexOf(lead); at >= 0; at = bytes.indexOf(lead, at)) {
        at += lead.size();
        const qsizetype end = bytes.indexOf(')', at);
        out.push_back(bytes.mid(at, end - at).trimmed());
        at = end;
    }
    return out;
}

}
