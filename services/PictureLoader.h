#pragma once
// Loading any picture file the program can read as a bitmap picture of a
// chosen size on a background colour. The imaging library runs only for the
// length of one load: started, used and shut down inside the call.
#include "platform/gdi/Picture.h"

#include <QString>

namespace PictureLoader {

// Starts the imaging library. Returns its token (0 when the start failed)
// and leaves the start's status (0 = success) in status.
int StartUpGdiPlus(int& status);
// Shuts down the run the token stands for and sets the token to 0.
void ShutDownGdiPlus(int& token);

// The picture in the file on a canvas of Width x Height filled with BackColor
// (0x00BBGGRR); -1 for either side asks for the picture's own size, which the
// caller then receives in both. KeepAspect draws the picture as large as it
// fits with its own proportions, centred; otherwise it is stretched.
// A file that cannot be read raises error 999, source "GDI+ Module",
// "Error loading picture " + the file name; a good picture beyond a limit
// raises the imaging layer's error, which names the limit (see
// platform::imaging::loadOnBackground). When the library cannot start it
// says so in a message box and returns no picture.
platform::gdi::Picture LoadImageAsPicture(const QString& FileName, int& Width, int& Height, int BackColor,
                                          bool KeepAspect);

// The text of a library status; unknown ones (0 included) give "Unknown GDI+ Error".
QString StatusName(int status);

// The library's run bookkeeping, shared with the bitmap export.
namespace Library {
// A token for a new run (0 and a status other than 0 when refused):
// version 1 is the only one there is.
int Startup(int version, int& status);
void Shutdown(int token);
// True while at least one run has not been shut down.
bool IsRunning();
// Makes every start fail with this status until it is set back to 0, so the
// failure path can be exercised.
void SetStartFailure(int status);
}

}
