/*
 * Replaces files through a temporary one and clears away temporaries left behind. WriteAtomic
 * creates, writes, syncs and renames, in that order, asking Fault before each step; a failure
 * after creation runs the cleanup before Fail throws. SweepTemporaries depends on IsTemporaryName
 * accepting just the pattern TemporaryPath builds, so those two must change together. Writers on
 * several threads share the name counter, which is atomic, and the injector, which a mutex guards.
 */
#include "core/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace GameClient {

namespace {
// Large files are written and handed to the device in slices of this size.
constexpr size_t kWriteSlice = size_t{4} << 20;

std::mutex g_injectorMutex;
FileWriter::FaultInjector g_injector;
std::atomic<uint64_t> g_counter{0};

// The save thread writes too, so the injector is read under a lock.
std::optional<int> Fault(std::string_view step, const std::string& path) {
    std::lock_guard lock(g_injectorMutex);
    // The injector runs with the lock held, so it must not call SetFaultInjector or write through
    // this class: the mutex is not recursive.
    return g_injector ? g_injector(step, path) : std::nullopt;
}

[[noreturn]] void Fail(const char* what, const std::string& path, int err) {
    throw FileWriteError(std::string(what) + " " + path + ": " + std::strerror(err));
}
}  // namespace

void FileWriter::SetFaultInjector(FaultInjector injector) {
    std::lock_guard lock(g_injectorMutex);
    g_injector = std::move(injector);
}

namespace {
constexpr std::string_view kTempMark = ".~tmp";

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::string FileWriter::TemporaryPath(const std::string& path) {
    // For "save.json" in process 1234 with the counter at 0 this gives
    // "save.json.~tmp1234-0.part". Staying in the target's folder keeps the later rename within
    // one file system.
    return path + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(g_counter++) +
           std::string(kTempSuffix);
}

bool FileWriter::IsTemporaryName(std::string_view name) {
    if (!name.ends_with(kTempSuffix)) return false;
    name.remove_suffix(kTempSuffix.size());
    // The last mark counts, so a target whose own name contains the mark is still recognised. From
    // "save.json.~tmp1234-0" the rest is "1234-0", two runs of digits around a dash; a name with
    // nothing before the mark is refused.
    size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    std::string_view numbers = name.substr(mark + kTempMark.size());
    size_t dash = numbers.find('-');
    return dash != std::string_view::npos && AllDigits(numbers.substr(0, dash)) && AllDigits(numbers.substr(dash + 1));
}

void FileWriter::WriteAtomic(const std::string& path, const void* data, size_t size) {
    std::string temp = TemporaryPath(path);
    int fd = -1;
    auto cleanup = [&] {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
    };
    // Nothing has been created yet, so this failure needs no cleanup.
    if (auto e = Fault("open", path)) Fail("Cannot create", temp, *e);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("Cannot create", temp, errno);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    off_t startedTo = 0;  // write-back asked for up to here
    // With size 0 the loop is skipped and an empty file replaces the target.
    while (left > 0) {
        if (auto e = Fault("write", path)) {
            cleanup();
            Fail("Cannot write", temp, *e);
        }
        ssize_t n = ::write(fd, p, std::min(left, kWriteSlice));
        if (n < 0) {
            // An interrupted call wrote nothing, so the same slice is tried again.
            if (errno == EINTR) continue;
            // Saved first, because close and unlink in the cleanup may overwrite errno.
            int err = errno;
            cleanup();
            Fail("Cannot write", temp, err);
        }
        // A write may take fewer bytes than asked; the loop goes on from where it stopped.
        p += n;
        left -= static_cast<size_t>(n);
        // Start writing each slice to the device now, so the sync below waits for the last
        // slice only instead of the whole file (a hint: the sync still decides).
        off_t written = static_cast<off_t>(size - left);
        // With full writes, 10 MiB is requested as 0-4, 4-8 and 8-10 MiB; the test for nothing
        // left catches the short last piece.
        if (written - startedTo >= static_cast<off_t>(kWriteSlice) || left == 0) {
            ::sync_file_range(fd, startedTo, written - startedTo, SYNC_FILE_RANGE_WRITE);
            startedTo = written;
        }
    }
    // The sync has to precede the rename, or a power loss could leave the target's name on
    // contents that never reached the device.
    if (auto e = Fault("sync", path)) {
        cleanup();
        Fail("Cannot sync", temp, *e);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        cleanup();
        Fail("Cannot sync", temp, err);
    }
    ::close(fd);
    // Keeps a cleanup after a failed rename from closing a descriptor number that another thread
    // may have been given meanwhile.
    fd = -1;
    if (auto e = Fault("rename", path)) {
        cleanup();
        Fail("Cannot replace", path, *e);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        cleanup();
        Fail("Cannot replace", path, err);
    }
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target is already replaced here, so a folder that cannot be opened raises no error.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// The name alone decides, not whether the writer still runs, so call this while no write is under
// way in the folder.
size_t FileWriter::SweepTemporaries(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    size_t removed = 0;
    if (!fs::is_directory(folder, ec)) return 0;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The error-code overloads report instead of throwing: a failed step ends the walk with
        // the count so far, and a file that cannot be removed is just not counted.
        if (ec) break;
        const auto& p = it->path();
        if (it->is_regular_file(ec) && IsTemporaryName(p.filename().string())) {
            if (fs::remove(p, ec)) ++removed;
        }
    }
    return removed;
}

}  // namespace GameClient
