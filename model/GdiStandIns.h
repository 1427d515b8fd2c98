#pragma once
// PLACEHOLDER until the graphics layer's Region and Picture are in the tree:
// the least the shape model needs to store and hand them around. They mirror
// the member names of the real types (isNull, contains, box, fromImage,
// image, sameAs) so that switching over is an include change. Delete this
// file once platform/gdi/Region.h and Picture.h are available.
#include <QImage>
#include <memory>

namespace platform {

class Region {
public:
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Box&) const = default;
    };
    // Nothing draws regions yet, so every region is the null handle.
    bool isNull() const { return true; }
    bool contains(int, int) const { return false; }
    Box box() const { return {}; }
};

class Picture {
public:
    Picture() = default;
    // A bitmap picture of an opaque copy of the image; no object for a null image.
    static Picture fromImage(const QImage& image)
    {
        Picture p;
        if (!image.isNull()) p.m_image = std::make_shared<const QImage>(image.convertToFormat(QImage::Format_RGB32));
        return p;
    }
    bool isNull() const { return !m_image; }
    explicit operator bool() const { return !isNull(); }
    const QImage& image() const
    {
        static const QImage none;
        return m_image ? *m_image : none;
    }
    bool sameAs(const Picture& other) const { return m_image == other.m_image; }

private:
    std::shared_ptr<const QImage> m_image;
};

}
