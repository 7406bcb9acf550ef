#include "stores/unwritable_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>

namespace testsupport {

namespace {
bool SetImmutable(const std::filesystem::path& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

constexpr auto kWrite =
    std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write;

// The proof: a file cannot be made in the folder, nor one of its files opened for writing.
bool CannotWrite(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files) {
    auto probe = folder / ".write-probe";
    bool made = std::ofstream(probe).good();
    if (made) std::filesystem::remove(probe);
    for (const auto& f : files) {
        if (std::filesystem::is_directory(f)) continue;
        int fd = ::open(f.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            made = true;
        }
    }
    return !made;
}
}  // namespace

UnwritableFolder::UnwritableFolder(std::filesystem::path folder) : _folder(std::move(folder)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(_folder, ec))
        if (e.is_regular_file() || e.is_directory()) _files.push_back(e.path());
    if (::geteuid() != 0) {
        for (const auto& f : _files) fs::permissions(f, kWrite, fs::perm_options::remove, ec);
        fs::permissions(_folder, kWrite, fs::perm_options::remove, ec);
    } else {
        for (const auto& f : _files) SetImmutable(f, true);
        SetImmutable(_folder, true);
    }
    _ok = CannotWrite(_folder, _files);
    if (!_ok) Restore();
}

UnwritableFolder::~UnwritableFolder() { Restore(); }

void UnwritableFolder::Restore() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (::geteuid() == 0) {
        SetImmutable(_folder, false);
        for (const auto& f : _files) SetImmutable(f, false);
    }
    fs::permissions(_folder, fs::perms::owner_write, fs::perm_options::add, ec);
    for (const auto& f : _files) fs::permissions(f, fs::perms::owner_write, fs::perm_options::add, ec);
    _files.clear();
}

}  // namespace testsupport
