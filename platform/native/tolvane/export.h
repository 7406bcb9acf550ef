// The library's sources define their entries through the public header, so a definition whose
// signature drifts from its declaration does not compile.
#pragma once

#include "platform/native/tolvane/tolvane.h"
