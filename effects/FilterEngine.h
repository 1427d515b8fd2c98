#pragma once
// The bitmap effect engine: runs one of the numbered effects on a picture in
// place, on the user-interface thread, yielding to the message loop while it
// works so that a progress display can update and a cancel button can be hit.
#include <QImage>

#include <array>
#include <functional>

namespace platform {
class Random;
}

namespace FilterEngine {

// True while a run is under way; a run started from inside a yield is refused.
extern bool FilterBusy;
// Set when a run that started took the failure path ("Filter Error", nothing
// written back); cleared when the next run starts. A refused call leaves it.
extern bool LastRunFailed;
// Cleared when a run starts; set from outside (a cancel button) during a yield;
// polled by the routines and returned by ApplyFilter.
extern bool FilterCancel;
// Lookup table the routines fill at their start (grey levels, tone curves).
extern std::array<int, 766> LevelTable;

// Applies effect id (1-47) with parameter param to picture in place. The routine
// writes its progress in percent into progress. The picture keeps its format
// and the fourth byte (alpha) of every pixel; a picture that is not 32-bit
// blue, green, red, fourth byte is filtered as such a copy (premultiplied
// colours unpremultiplied) and converted back.
// Returns true when the run was cancelled (the partly processed pixels are then
// written back); false when it finished, was refused because another run is
// under way, or failed ("Filter Error" shown, picture unchanged). An id outside
// 1-47 runs nothing and returns false.
bool ApplyFilter(int id, QImage& picture, int param, int& progress);

// Replaces what a routine's yield does; an empty function restores the default,
// which processes the pending events of the application.
void SetYieldHook(std::function<void()> hook);

// Random source of the routines that draw random numbers; nullptr restores the
// program's shared generator.
void SetRandomSource(platform::Random* random);

}
