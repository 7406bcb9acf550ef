// The library's log, written through the shell's callback (GameTool_SetLoggerFunc). Any thread
// may log: the callback is the shell's logger, which takes messages from any thread.
#pragma once

#include <string>

namespace tolvane {

// Drops the line when no callback is set.
void Log(const std::string& text);

}  // namespace tolvane
