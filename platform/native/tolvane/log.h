// The library's log, written through the shell's callback (GameTool_SetLoggerFunc). Any thread
// may log: the callback is the shell's logger, which takes messages from any thread.
#pragma once

#include <exception>
#include <string>

namespace tolvane {

// Drops the line when no callback is set.
void Log(const std::string& text);
// "<service>: <entry> failed: <reason>", for an entry that caught an error: no exception may
// leave an entry into the caller's frames.
void LogFailure(const char* service, const char* entry, const std::exception& e);

}  // namespace tolvane
