#pragma once
// A window region cut out of a picture: the picture's rectangle without every
// pixel of one transparent colour. It is applied to windows (each gets its own
// copy) and can be saved to and loaded from a file or a resource as the
// system's region data block.
#include "platform/gdi/Region.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class DibImage;

class PictureRegion {
public:
    PictureRegion() = default;
    ~PictureRegion();
    PictureRegion(const PictureRegion&) = delete;
    PictureRegion& operator=(const PictureRegion&) = delete;

    // Whether the window is in the applied list.
    bool Applied(const QWidget* hwnd) const;
    // True: listed once and shaped by the region. False: its shape is removed
    // whether or not it is listed, and it leaves the list.
    void SetApplied(QWidget* hwnd, bool bState);
    int AppliedToCount() const { return int(applied_.size()); }
    // Entry lIndex (1-based) of the list; nullptr outside it or for a window
    // that no longer exists.
    QWidget* hWndForIndex(int lIndex) const;

    // Takes the region off every listed window, empties the list and drops the region.
    void Destroy();
    // The bitmap's rectangle without its pixels of lTransColor (0x00BBGGRR),
    // origin at the top-left pixel. Windows that had the old region lose it.
    void Create(const DibImage& cDib, int lTransColor);

    // Writes the region data block, replacing any file at the path. Errors
    // 26010 (no region), 26011, 26012 and file errors are raised with the
    // source "<program>.cDIBSectionRegion".
    bool Save(const QString& sPath);
    // Reads a region data block; false (and no region) for invalid data.
    // A missing, unreadable or empty file raises with the same source.
    bool LoadFromFile(const QString& sFileName);
    // Reads the block from a resource "RCDATA/<vID>": of the program itself
    // when sDLL is empty, otherwise of the resource file sDLL (errors 26013,
    // 26014).
    bool LoadFromResource(const QString& vID, const QString& sDLL);

    // The region; the null region when there is none.
    const platform::gdi::Region& hRegion() const { return region_; }

private:
    bool CreateFromData(const QByteArray& data);
    static void Shape(QWidget* hwnd, const platform::gdi::Region* region);

    platform::gdi::Region region_;
    std::vector<QPointer<QWidget>> applied_;
};
