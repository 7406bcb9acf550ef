/*
 * Creates a uniquely named folder, writes test files into it and deletes the whole tree on
 * destruction, ignoring errors there because a destructor must not throw.
 */
#include "common/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "shelltest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
    auto p = _path / relative;
    // `relative` must not be absolute: joining an absolute path would discard _path.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << content;
    if (!f) throw std::runtime_error("cannot write " + p.string());
    return p.string();
}

}  // namespace testsupport
