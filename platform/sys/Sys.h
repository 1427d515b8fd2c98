#pragma once
// The system services: program folder, files, whole-file replacement, work files, shell, time and colours.
#include "platform/sys/AppPaths.h"
#include "platform/sys/FileReplacement.h"
#include "platform/sys/Fs.h"
#include "platform/sys/Shell.h"
#include "platform/sys/SysColors.h"
#include "platform/sys/Time.h"
#include "platform/sys/WorkFiles.h"
