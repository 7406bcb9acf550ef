// A folder that nothing can be written into for as long as the object lives: its files can
// still be read, but no file is created, replaced, renamed or removed in it. A user without
// privileges gets it from the folder's mode; root writes through modes, so for root the folder
// is marked immutable instead. Where neither works, ok() is false and the test should skip.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class UnwritableFolder {
public:
    explicit UnwritableFolder(std::filesystem::path folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool ok() const { return _ok; }
    // Writable again (also done when the object goes).
    void Restore();

private:
    std::filesystem::path _folder;
    bool _ok = false;
    bool _immutable = false;
};

}  // namespace testsupport
