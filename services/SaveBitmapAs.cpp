/*
 * Gates the imaging library's image writer behind a chain of checks and keeps the library's start
 * token and a started flag between GdiPlusStart and GdiPlusStop. SaveImageAs hands the image to
 * the library only when all of these pass: the name's ending maps to a MIME type, the library is
 * running, the picture holds a non-null bitmap, and that type has an encoder.
 */
#include "services/SaveBitmapAs.h"

#include "platform/imaging/Imaging.h"
#include "services/PictureLoader.h"

#include <QStringList>

namespace SaveBitmapAs {

namespace {

// Overwritten by each start; a stop shuts down whichever token the last start returned.
int token = 0;
bool started = false;

// The types the library has encoders for; the metafile types have none.
const QStringList& encoderTypes()
{
    static const QStringList types{"image/bmp", "image/jpeg", "image/gif", "image/tiff", "image/png"};
    return types;
}

}

bool GdiPlusStart(int version)
{
    int status = 0;
    token = PictureLoader::Library::Startup(version, status);
    started = status == 0;
    return started;
}

void GdiPlusStop()
{
    // The flag stays set: a second stop finds the token already shut down.
    if (started) PictureLoader::Library::Shutdown(token);
}

QString MimeTypeForFileName(const QString& FileName)
{
    static const struct {
        const char* ending;
        const char* mime;
    } endings[] = {
        {".png", "image/png"},   {".gif", "image/gif"},   {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},
        {".tif", "image/tiff"},  {".tiff", "image/tiff"}, {".bmp", "image/bmp"},   {".emf", "image/x-emf"},
        {".wmf", "image/x-wmf"},
    };
    // The first matching ending wins, case ignored: "photo.JPG" matches ".jpg" and gives
    // "image/jpeg".
    for (const auto& e : endings)
        if (FileName.endsWith(QLatin1String(e.ending), Qt::CaseInsensitive)) return QString::fromLatin1(e.mime);
    return {};
}

bool SaveImageAs(const platform::gdi::Picture& picture, const QString& FileName, const std::function<bool()>& goesOn)
{
    const QString mime = MimeTypeForFileName(FileName);
    if (mime.isEmpty()) return false;
    if (!PictureLoader::Library::IsRunning()) return false;
    if (picture.Type() != platform::gdi::Picture::BitmapType || picture.bitmap().isNull()) return false;
    // ".emf" and ".wmf" pass the ending check but stop here, since their types are not in the
    // encoder list.
    if (!encoderTypes().contains(mime, Qt::CaseInsensitive)) return false;
    return platform::imaging::saveByExtension(picture.image(), FileName, goesOn);
}

}
