// FindCrOrLf has moved to core/scan.h; this header goes once its last includer
// (linkage/tab_fields.cpp) includes that one.
#pragma once

#include "core/scan.h"
