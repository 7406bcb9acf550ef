#include "stores/unwritable_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>

namespace testsupport {

namespace {
bool SetImmutable(const std::filesystem::path& folder, bool on) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// The proof: a file cannot be made in the folder.
bool CannotWrite(const std::filesystem::path& folder) {
    auto probe = folder / ".write-probe";
    bool made = std::ofstream(probe).good();
    if (made) std::filesystem::remove(probe);
    return !made;
}
}  // namespace

UnwritableFolder::UnwritableFolder(std::filesystem::path folder) : _folder(std::move(folder)) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) {
        fs::permissions(_folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    } else {
        _immutable = SetImmutable(_folder, true);
    }
    _ok = CannotWrite(_folder);
    if (!_ok) Restore();
}

UnwritableFolder::~UnwritableFolder() { Restore(); }

void UnwritableFolder::Restore() {
    if (_immutable) SetImmutable(_folder, false);
    _immutable = false;
    std::error_code ec;
    std::filesystem::permissions(_folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
}

}  // namespace testsupport
