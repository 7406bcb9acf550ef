// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::string str() const { return _path.string(); }
    // A path inside the folder.
    std::string operator/(const std::string& name) const { return (_path / name).string(); }

    // Writes a file (making its folders) and returns its path.
    std::string Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path _path;
};

}  // namespace testsupport
