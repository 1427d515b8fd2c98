#pragma once
// One entry point per reader of outside data, shared by the libFuzzer
// programs (fuzz/targets) and the corpus replay in the test suite, so that a
// finding replays under the plain compiler exactly as it was found.
//
// Each entry takes any bytes, must never crash, hang or run away with memory,
// and returns 0. Errors the readers raise on purpose (platform::RuntimeError)
// are the expected answer to bad input and are swallowed here.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace fuzz {

// The process set-up every entry needs: the offscreen platform, the fonts, the
// metafile player as picture codec, the shape factory and a prompter that
// answers every message box at once. Safe to call more than once; the
// libFuzzer programs call it before the first input, the replay test relies on
// its own main for the application object.
void Prepare();

// A drawing file opened as the program opens it, on a canvas of the size
// the main window gives it: the page line, the root group read through the
// shape factory, the first undo snapshot and the whole page drawn; then the
// snapshot (what a save writes) read once more.
int DrawingText(const std::uint8_t* data, std::size_t size);
// Base64 text as embedded pictures hold it, decoded, and the picture in it.
int Base64(const std::uint8_t* data, std::size_t size);
// A path record with its style items and matrix, and the same items on a group.
int StyleText(const std::uint8_t* data, std::size_t size);
// A JASC palette file through both readers.
int Palette(const std::uint8_t* data, std::size_t size);
// A TrueType/OpenType file's directory, names and style word.
int FontFile(const std::uint8_t* data, std::size_t size);
// Any picture file the loaders take, metafiles included: decoded as a
// drawing's embedded picture and imported as a file, both at its own size.
int Image(const std::uint8_t* data, std::size_t size);
// A Windows or enhanced metafile: imported as the program imports a picture
// file (played at its natural size, scaled down to the vector pixel cap),
// and played into the recorder.
int Metafile(const std::uint8_t* data, std::size_t size);
// A region data block.
int RegionData(const std::uint8_t* data, std::size_t size);
// The settings file.
int Settings(const std::uint8_t* data, std::size_t size);

using Entry = int (*)(const std::uint8_t*, std::size_t);
struct Harness {
    const char* name; // the folder of its corpus under fuzz/corpus
    Entry entry;
};
// Every harness, in a fixed order.
const std::vector<Harness>& All();

// Seed inputs for a harness, made by the program's own writers: (file name, bytes).
std::vector<std::pair<QString, QByteArray>> Seeds(const QString& harness);

}
