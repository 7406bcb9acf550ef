// A folder that nothing can be written into for as long as the object lives, as on a file
// system mounted read only: its files can still be read, but no file is created, replaced,
// renamed, removed or written in it or in its sub-folders. A user without privileges gets it
// from the modes of the folders and files; root writes through modes, so for root they are
// marked immutable instead. Where neither works, ok() is false and the test should skip.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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
    std::vector<std::filesystem::path> _files;  // the files and folders below it, frozen with it
    bool _ok = false;
};

}  // namespace testsupport
