// The one way the shell replaces a file: the bytes go to a temporary file in the same folder,
// which is flushed, synced and then renamed over the target, so a reader sees the old file or
// the new one, never half of one. Failures raise FileWriteError and leave no temporary behind.
//
// The writer is a seam: a caller can make any of its steps fail, to show what a failed write
// leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace GameClient {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileWriter {
public:
    // Suffix of the temporary files; folders may be swept of stale ones.
    static constexpr std::string_view kTempSuffix = ".part";
    // The temporary file a write of `path` goes through: "<path>.~tmp<pid>-<n>.part", a name of
    // the writers' own, unique in the process, so that a sweep never takes a file that someone
    // else (the game's scripts) made.
    static std::string TemporaryPath(const std::string& path);
    // True for a file name that TemporaryPath makes.
    static bool IsTemporaryName(std::string_view fileName);

    static void WriteAtomic(const std::string& path, const void* data, size_t size);
    static void WriteAtomic(const std::string& path, std::string_view text) {
        WriteAtomic(path, text.data(), text.size());
    }
    // Deletes the temporary files that a killed writer left in `folder` and below it: names
    // that TemporaryPath makes, and nothing else.
    static size_t SweepTemporaries(const std::string& folder);

    // Steps: "open", "write", "sync", "rename". The injector returns an errno value to make a
    // step fail, or nothing to let it run.
    using FaultInjector = std::function<std::optional<int>(std::string_view step, const std::string& path)>;
    static void SetFaultInjector(FaultInjector injector);
};

}  // namespace GameClient
