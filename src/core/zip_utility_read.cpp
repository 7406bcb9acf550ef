// Extracting ZIP files and reading entries of archives held in memory.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <utility>

#include "core/file_writer.h"
#include "core/zip_utility.h"
#include "platform/engine/log.h"

namespace fs = std::filesystem;

namespace GameClient {

namespace {

const std::string kExtractLog = "[ZipUtility.UnzipFile]: ";

// The entry's path below the destination, with "." and ".." resolved and backslashes read as
// slashes; none when it is absolute or climbs out. Empty for the destination itself.
std::optional<std::string> ConfinedPath(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.front() == '/') return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
    return path;
}

// The first folder of the entry's path below the destination that is a symbolic link, if any.
// A link that already stands inside the destination would take the entry wherever it points,
// so an entry that crosses one is refused as one that climbs out through "..".
std::optional<fs::path> CrossedLink(const fs::path& root, const std::string& relative) {
    fs::path at = root;
    fs::path rel(relative);
    for (auto part = rel.begin(); part != rel.end() && std::next(part) != rel.end(); ++part) {
        at /= *part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(at, ec))) return at;
    }
    return std::nullopt;
}

// The file an entry is written to before it takes its target's place; removed unless it did.
struct TemporaryFile {
    std::string path;
    std::FILE* file = nullptr;
    bool placed = false;
    ~TemporaryFile() {
        if (file) std::fclose(file);
        if (!placed) std::remove(path.c_str());
    }
};

// Writes the entry beside its target and renames it into place once it is whole and its CRC
// matched, so a bad entry never replaces a good file. Gives the bytes written.
uint64_t ExtractEntry(const ZipReader& reader, size_t index, const fs::path& target, uint64_t maxSize) {
    TemporaryFile out{FileWriter::TemporaryPath(target.string())};
    out.file = std::fopen(out.path.c_str(), "wb");
    if (!out.file) throw ZipError("cannot create " + target.string() + ": " + std::strerror(errno));
    uint64_t written = 0;
    reader.ReadEntry(index, maxSize, [&](const uint8_t* data, size_t size) {
        if (std::fwrite(data, 1, size, out.file) != size)
            throw ZipError("cannot write " + target.string() + ": " + std::strerror(errno));
        written += size;
    });
    if (std::fclose(std::exchange(out.file, nullptr)) != 0)
        throw ZipError("cannot write " + target.string() + ": " + std::strerror(errno));
    if (std::rename(out.path.c_str(), target.c_str()) != 0)
        throw ZipError("cannot replace " + target.string() + ": " + std::strerror(errno));
    out.placed = true;
    return written;
}

bool Extract(const std::string& filePath, const std::string& savePath, const std::string& psw, uint64_t maxTotalSize) {
    if (savePath.empty()) throw ZipError("no destination folder for " + filePath);
    ZipReader reader = ZipReader::OpenFile(filePath, psw);
    fs::create_directories(savePath);
    const fs::path root(savePath);
    uint64_t total = 0;
    for (size_t i = 0, count = reader.EntryCount(); i < count; ++i) {
        std::string name = reader.EntryName(i);
        if (name.empty()) continue;
        std::optional<std::string> relative = ConfinedPath(name);
        if (!relative) {
            engine::Debug::LogWarning(kExtractLog + "skipped the entry " + name + ": it lies outside " + savePath);
            continue;
        }
        if (relative->empty()) continue;  // the destination itself
        if (auto link = CrossedLink(root, *relative)) {
            engine::Debug::LogWarning(kExtractLog + "skipped the entry " + name + ": it crosses the link " +
                                      link->string());
            continue;
        }
        fs::path target = root / *relative;
        char last = name.back();
        if (last == '/' || last == '\\')
            fs::create_directories(target);
        else
            total += ExtractEntry(reader, i, target, maxTotalSize - total);
    }
    return true;
}

}  // namespace

bool ZipUtility::UnzipFile(const std::string& filePath, const std::string& savePath, const std::string& psw,
                           uint64_t maxTotalSize) {
    try {
        return Extract(filePath, savePath, psw, maxTotalSize);
    } catch (const std::exception& e) {
        engine::Debug::LogError(kExtractLog + e.what());
        return false;
    }
}

ZipReader ZipUtility::CreateZipFile(std::vector<uint8_t> zipData, const std::string& /*psw*/) {
    return ZipReader::OpenBytes(std::move(zipData));
}

std::optional<std::vector<uint8_t>> ZipUtility::GetUnzipData(const ZipReader& zipFile, const std::string& fileName,
                                                             const std::string& /*psw*/, size_t maxSize) {
    std::optional<size_t> index = zipFile.FindIgnoringCase(fileName);
    if (!index) return std::nullopt;
    std::vector<uint8_t> data;
    zipFile.ReadEntry(*index, maxSize,
                      [&](const uint8_t* bytes, size_t size) { data.insert(data.end(), bytes, bytes + size); });
    return data;
}

}  // namespace GameClient
