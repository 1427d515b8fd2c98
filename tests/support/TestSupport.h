#pragma once
// Helpers shared by the test suites.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

// Sets the process-wide services (fonts, scripted dialogs, a progress that
// shows no window, ...) that tests rely on.
void installTestEnvironment();

// Path of a file in tests/data.
QString dataPath(const QString& name);

// The number of the runtime error the call raises, 0 when it raises none.
int errorOf(const std::function<void()>& f);

// While it lives, the machine is taken to have this much memory, so that
// pictures and shapes meet the limits derived from it at a few pixels or
// shapes; pictures may take half of it (platform::sys::pictureMemoryBytes),
// and so may shapes (platform::sys::shapeMemoryBytes).
class MachineMemory {
public:
    explicit MachineMemory(std::int64_t bytes);
    ~MachineMemory();
    MachineMemory(const MachineMemory&) = delete;
    MachineMemory& operator=(const MachineMemory&) = delete;
    // A machine on which pictures may take this many pixels.
    static std::int64_t ForPicturePixels(std::int64_t pixels) { return pixels * 4 * 2; }
    // A machine on which one reading may make this many shapes of
    // `bytesEach` (ShapeGroup::MaxReadShapes, ShapeGroup::CheapestShapeBytes).
    static std::int64_t ForShapes(std::int64_t shapes, std::int64_t bytesEach) { return shapes * bytesEach * 2; }
};

// The picture as the Base64 of a PNG file, as a drawing's Image block may
// hold it.
QString pngBlock(const QImage& image);

// A one-bit PNG file of that size, all white: a few kilobytes however large,
// and quick to decode.
QByteArray blankPng(int w, int h);

// The bytes of a file; none when it cannot be read.
QByteArray fileBytes(const QString& path);

// Writes the bytes as the whole of the file; false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);

// The Image blocks of a drawing file, in order, as written.
std::vector<QByteArray> blocksIn(const QString& file);

}
