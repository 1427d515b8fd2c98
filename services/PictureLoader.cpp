/*
 * Loads a picture file at a requested size while keeping count of imaging library runs. A
 * file-local Runs record holds the set of live tokens, the next token and a forced start failure.
 * Library::Startup hands out tokens, Shutdown drops them, and IsRunning is true while any remain.
 * LoadImageAsPicture starts one run, loads, and shuts that run down both on success and when an
 * error is raised.
 */
#include "services/PictureLoader.h"

#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"
#include "platform/imaging/Imaging.h"

#include <QSet>

namespace PictureLoader {

namespace {

// Status values of the library that this module reports itself.
constexpr int kUnsupportedVersion = 17;

// live holds the tokens not yet shut down; startFailure, when not 0, overrides every start's
// status.
struct Runs {
    QSet<int> live;
    int nextToken = 1;
    int startFailure = 0;
};

Runs& runs()
{
    static Runs r;
    return r;
}

}

namespace Library {

int Startup(int version, int& status)
{
    Runs& r = runs();
    // A forced failure wins; otherwise version 1 gives 0 and any other version gives 17, so
    // Startup(2, s) sets s to 17 and returns 0.
    status = r.startFailure != 0 ? r.startFailure : (version == 1 ? 0 : kUnsupportedVersion);
    if (status != 0) return 0;
    const int token = r.nextToken++;
    if (r.nextToken <= 0) r.nextToken = 1;
    r.live.insert(token);
    return token;
}

void Shutdown(int token)
{
    runs().live.remove(token);
}

bool IsRunning()
{
    return !runs().live.isEmpty();
}

void SetStartFailure(int status)
{
    runs().startFailure = status;
}

}

int StartUpGdiPlus(int& status)
{
    return Library::Startup(1, status);
}

void ShutDownGdiPlus(int& token)
{
    Library::Shutdown(token);
    // With the token zeroed, a repeated shutdown with it removes nothing.
    token = 0;
}

platform::gdi::Picture LoadImageAsPicture(const QString& FileName, int& Width, int& Height, int BackColor,
                                          bool KeepAspect)
{
    int status = 0;
    int token = StartUpGdiPlus(status);
    if (status != 0 || token == 0) {
        // Two blanks stand between the word and a positive number.
        platform::Prompter::instance().msgBox(" Error " + platform::rt::str(status) + " : " + StatusName(status),
                                              platform::mb::OKOnly | platform::mb::Critical);
        return {};
    }

    // One -1 is enough: Width 200 and Height -1 request (-1, -1), and both sides are then
    // overwritten with the picture's own size.
    const bool ownSize = Width == -1 || Height == -1;
    platform::gdi::Picture picture;
    try {
        picture = platform::imaging::loadOnBackground(FileName, QSize(ownSize ? -1 : Width, ownSize ? -1 : Height),
                                                      BackColor,
                                                      KeepAspect ? platform::imaging::Fit::Aspect
                                                                 : platform::imaging::Fit::Stretch);
    } catch (const platform::RuntimeError&) {
        // The imaging layer's words stand: a file it cannot read is the one
        // loading error, a good picture beyond a limit says which limit.
        ShutDownGdiPlus(token);
        // The run is shut down before rethrowing, so IsRunning does not stay true after a failed
        // load.
        throw;
    }
    if (ownSize) {
        Width = picture.pixelSize().width();
        Height = picture.pixelSize().height();
    }
    ShutDownGdiPlus(token);
    return picture;
}

QString StatusName(int status)
{
    static const char* const names[] = {
        "Generic Error",        "Invalid Parameter",       "Out Of Memory",          "Object Busy",
        "Insufficient Buffer",  "Not Implemented",         "Win32 Error",            "Wrong State",
        "Aborted",              "File Not Found",          "Value Overflow",         "Access Denied",
        "Unknown Image Format", "FontFamily Not Found",    "FontStyle Not Found",    "Not TrueType Font",
        "Unsupported Gdiplus Version", "Gdiplus Not Initialized", "Property Not Found", "Property Not Supported",
    };
    // Status 1 maps to names[0]; 17 gives "Unsupported Gdiplus Version", the status Startup
    // reports itself.
    if (status >= 1 && status <= 20) return QString::fromLatin1(names[status - 1]);
    return QStringLiteral("Unknown GDI+ Error");
}

}
