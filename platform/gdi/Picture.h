#pragma once
// A picture object: a shared reference, like the handle it stands for, to a
// picture of a type (0 none, 1 bitmap) holding an opaque 32-bit bitmap. The
// default Picture is no object at all.
#include "platform/gdi/Bitmap.h"

#include <QString>
#include <memory>

namespace platform::gdi {

class Picture {
public:
    enum Type { None = 0, BitmapType = 1 };

    Picture() = default;
    // A bitmap picture sharing the bitmap's pixels; no object for a null bitmap.
    static Picture fromBitmap(const Bitmap& bitmap);
    // A bitmap picture of a copy of the image, made opaque; no object for a null image.
    static Picture fromImage(const QImage& image);
    // A picture object that holds nothing (type 0).
    static Picture empty();

    bool isNull() const { return !m_data; }
    explicit operator bool() const { return !isNull(); }
    // 0 none, 1 bitmap; 0 also when there is no object.
    int Type() const { return m_data ? m_data->type : None; }
    // Size in HIMETRIC (0.01 mm): pixels * 2540 / 96, halves to even.
    int Width() const;
    int Height() const;
    // Size in pixels.
    QSize pixelSize() const { return m_data ? m_data->bitmap.size() : QSize(); }

    // The picture's bitmap (null unless type 1); drawing into it changes the picture.
    const Bitmap& bitmap() const;
    const QImage& image() const { return bitmap().image(); }

    // Writes the picture as a 24-bit BMP file. False, and nothing at the path,
    // when there is no bitmap or the write fails.
    bool save(const QString& path) const;

    // Same picture object.
    bool sameAs(const Picture& other) const { return m_data == other.m_data; }

private:
    struct Data {
        int type = None;
        Bitmap bitmap;
    };
    std::shared_ptr<const Data> m_data;
};

// Pixels to HIMETRIC and back, at 96 pixels per inch, halves to even.
int pixelsToHimetric(int px);
int himetricToPixels(int himetric);

}
