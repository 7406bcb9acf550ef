/*
 * Ends the process on a failed check, cuts texts out of an input and keeps one scratch folder per
 * process. The folder is made at first use, so a target calls UseScratchFolderAsEngineFolders
 * before it writes a packaged file there. WriteFile makes no folders of its own and fails when the
 * parent is not there.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/asset_config.h"
#include "platform/engine/application.h"

namespace fs = std::filesystem;

namespace shellfuzz {

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string InputReader::Text(size_t max) {
    size_t n = Byte();
    if (n > max) n = max;
    // A length byte of 200 with 3 bytes left gives those 3; at the end Byte gives 0 and the text
    // is empty.
    n = std::min(n, _size - std::min(_pos, _size));
    std::string s(reinterpret_cast<const char*>(_data + _pos), n);
    _pos += n;
    return s;
}

std::string_view InputReader::Rest() {
    std::string_view rest = empty() ? std::string_view() : AsText(_data + _pos, _size - _pos);
    _pos = _size;
    return rest;
}

const std::string& ScratchFolder() {
    // Never destroyed: the exit handler that removes the folder needs its name.
    static const std::string* folder = [] {
        // mkdtemp writes the final name over the X's, so it needs this writable copy.
        std::string pattern = (fs::temp_directory_path() / "shellfuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) Fail("cannot make a scratch folder under " + fs::temp_directory_path().string());
        auto* name = new std::string(pattern);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(ScratchFolder(), ec);
        });
        return name;
    }();
    return *folder;
}

void UseScratchFolderAsEngineFolders() {
    const fs::path root = ScratchFolder();
    engine::Application::SetFolders((root / "streaming").string(), (root / "persistent").string(),
                                    (root / "data").string(), (root / "resources").string());
    // This also makes "streaming"; folders already there are no error, so the call can be repeated
    // for each list.
    fs::create_directories(root / "streaming/android");
    fs::create_directories(root / "persistent");
    GameClient::AssetConfig::Refresh();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write " + path);
}

}  // namespace shellfuzz
