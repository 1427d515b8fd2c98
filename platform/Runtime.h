#pragma once
// Everything of the language runtime that the program relies on.
#include "platform/rt/Conversions.h"
#include "platform/rt/Cp1252.h"
#include "platform/rt/Locale.h"
#include "platform/rt/Random.h"
#include "platform/rt/RuntimeError.h"
