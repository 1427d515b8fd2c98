#pragma once
// Drawing files for the drawing harness's corpus, made the way a user makes
// them: the real canvas in an offscreen window, its tools driven with mouse
// events, its pen, fill, lock, fill-rule and transform commands, and its own
// Save. Together they hold every shape kind and every fill style.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace fuzz {

// (file name, file bytes) per drawing. `picture` is the small picture placed
// with the picture tool, so it is embedded in the file. Needs the application
// object and the shape factory (Prepare); the document state, the canvas
// registrations and the working folder are as they were afterwards.
std::vector<std::pair<QString, QByteArray>> DrawingSeeds(const QImage& picture);

}
