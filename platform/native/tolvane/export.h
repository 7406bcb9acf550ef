// The C interface of the game-core stand-in. Every entry is exported by name with C linkage.
#pragma once

#define TOLVANE_API extern "C" __attribute__((visibility("default")))
