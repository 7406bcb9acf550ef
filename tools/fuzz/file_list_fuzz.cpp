// Fuzz target of the file list: the text the resource update downloads for every new version and
// the package carries as "filelist.db". Each input is a list's text; when the input is itself a
// bzip2 stream, its decompressed text is read too. On each text:
//   - the line reader: its lines are the text's lines, only lines of five fields are entries,
//     and the fields are the text between the bars;
//   - on every entry, what the comparison and the path cache make of it: the path rule on the
//     name and the path, the download path rule, the path's URL form, and the three numbers;
//   - the packaged list: the text compressed into "filelist.db", read by the path cache, and
//     every listed name resolved to its checksum and to a path inside the package.
#include <bzlib.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_path_cache.h"
#include "assets/file_list.h"
#include "core/asset_config.h"
#include "core/game_config.h"
#include "core/resource_path.h"
#include "core/zip_utility.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "number_oracle.h"
#include "platform/engine/instance_set.h"
#include "platform/engine/log.h"
#include "startup/download_path.h"

namespace shellfuzz::file_list {

namespace {

using GameClient::FileListLine;
using GameClient::FileListReader;
using GameClient::ResourcePath;

// Lists are small: past this the bzip2 form of an input is not unpacked.
constexpr size_t kMaxListBytes = 1 << 20;

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The lines of a text as the format defines them, for comparison with the reader.
std::vector<std::string_view> Lines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        lines.push_back(text.substr(pos, end - pos));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        pos = end + 1;
    }
    return lines;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t bar; (bar = line.find('|', start)) != std::string_view::npos; start = bar + 1)
        fields.push_back(line.substr(start, bar - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The shape every path that passed the path rule has: segments joined by single slashes, none
// empty, "." or "..", no backslash or control character, and the rule gives it back unchanged.
void CheckNormalised(const std::string& path, std::string_view from) {
    const std::string what = "the path rule made " + Quoted(path) + " of " + Quoted(from);
    Check(!path.empty() && path.front() != '/' && path.back() != '/', what + ": not relative");
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string_view part = std::string_view(path).substr(start, end - start);
        Check(!part.empty() && part != "." && part != "..", what + ": a bad segment");
        start = end + 1;
    }
    for (unsigned char c : path) Check(c >= 0x20 && c != 0x7f && c != '\\', what + ": a bad character");
    Check(ResourcePath::Validate(path) == path, what + ": not a fixed point of the rule");
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The URL form keeps slashes and unreserved bytes, encodes every other byte, and decodes back.
void CheckUrlForm(const std::string& path) {
    const std::string url = ResourcePath::EncodeForUrl(path);
    std::string decoded;
    for (size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        if (c == '%') {
            Check(i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0,
                  "a broken escape in the URL form " + Quoted(url));
            decoded += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
            i += 2;
            continue;
        }
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == '/';
        Check(plain, "the URL form " + Quoted(url) + " holds a byte it should have encoded");
        decoded += c;
    }
    Check(decoded == path, "the URL form " + Quoted(url) + " does not decode to " + Quoted(path));
}

void CheckEntry(const FileListLine& line) {
    if (auto name = ResourcePath::Validate(line.bundleName)) CheckNormalised(*name, line.bundleName);
    if (auto path = ResourcePath::Validate(line.relativePath, true); path && !path->empty())
        CheckNormalised(*path, line.relativePath);
    std::string why;
    if (auto download = GameClient::CheckDownloadPath(line.relativePath, &why)) {
        CheckNormalised(*download, line.relativePath);
        Check(*download == ResourcePath::Validate(line.relativePath), "the download rule changed the path");
        CheckUrlForm(*download);
    } else {
        Check(!why.empty(), "the download rule refused " + Quoted(line.relativePath) + " without a reason");
    }
    const std::string size(line.size), checksum(line.checksum), priority(line.priority);
    CheckNumber("ParseInt64", size, GameClient::ParseInt64(size), StrictDecimal<int64_t>(size));
    CheckNumber("ParseUInt64", checksum, GameClient::ParseUInt64(checksum), StrictDecimal<uint64_t>(checksum));
    CheckNumber("ParseInt32", priority, GameClient::ParseInt32(priority), StrictDecimal<int>(priority));
}

// Reads the text with the reader and with the format's definition; gives the entries.
std::vector<FileListLine> ReadList(std::string_view text) {
    const std::vector<std::string_view> expected = Lines(text);
    FileListReader reader(text);
    FileListLine line;
    std::vector<FileListLine> entries;
    size_t count = 0;
    while (reader.Next(line)) {
        Check(count < expected.size(), "the reader gives more lines than the text has");
        const std::string_view want = expected[count++];
        Check(line.empty == want.empty(), "line " + std::to_string(count) + ": empty is wrong");
        const std::vector<std::string_view> fields = Fields(want);
        Check(line.isEntry == (!want.empty() && fields.size() == 5),
              "line " + std::to_string(count) + ": isEntry is wrong");
        if (!line.isEntry) continue;
        const std::string_view got[] = {line.bundleName, line.relativePath, line.size, line.checksum, line.priority};
        for (size_t i = 0; i < 5; ++i) {
            Check(got[i] == fields[i], "line " + std::to_string(count) + ": field " + std::to_string(i + 1) + " is " +
                                           Quoted(got[i]) + ", not " + Quoted(fields[i]));
            Check(got[i].empty() ||
                      (got[i].data() >= text.data() && got[i].data() + got[i].size() <= text.data() + text.size()),
                  "a field does not point into the text");
        }
        entries.push_back(line);
        CheckEntry(line);
    }
    Check(count == expected.size(),
          "the reader stopped after " + std::to_string(count) + " of " + std::to_string(expected.size()) + " lines");
    return entries;
}

// The text as a bzip2 stream of the smallest block size, which is quickest to make and to read.
std::string Bzip2(std::string_view text) {
    unsigned int size = static_cast<unsigned int>(text.size() + text.size() / 100 + 600);
    std::string packed(size, '\0');
    const int rc = BZ2_bzBuffToBuffCompress(packed.data(), &size, const_cast<char*>(text.data()),
                                            static_cast<unsigned int>(text.size()), 1, 0, 0);
    Check(rc == BZ_OK, "bzip2 cannot compress the list");
    packed.resize(size);
    return packed;
}

// The packaged list as the path cache reads it at start-up, from its bzip2 file.
void ReadAsPackagedList(std::string_view text, const std::vector<FileListLine>& entries) {
    // Each read starts from a fresh cache, as a new launch finds it: an instance set of its own,
    // with the engine's folders set up again in it.
    engine::InstanceSet fresh;
    engine::Debug::SetLogEnabled(false);
    UseScratchFolderAsEngineFolders();
    auto& cache = GameClient::AssetPathCache::GetInstance();
    WriteFile(cache.GetFileListPath(), Bzip2(text));
    cache.InitFileList();

    // The first entry of a name whose name and path pass the rule stands.
    struct Listed {
        std::string path, checksum;
    };
    std::map<std::string, Listed> listed;
    for (const FileListLine& e : entries) {
        auto name = ResourcePath::Validate(e.bundleName);
        auto path = ResourcePath::Validate(e.relativePath, true);
        if (name && path) listed.try_emplace(*name, Listed{*path, std::string(e.checksum)});
    }
    const std::string& root = GameClient::AssetConfig::StreamingAssetsPath();
    for (const FileListLine& e : entries) {
        const std::string name(e.bundleName);
        auto checked = ResourcePath::Validate(name);
        const std::string path = cache.GetBundlePath(name);
        const std::optional<std::string> crc = cache.GetFileCrc(name);
        if (!checked) {
            Check(path.empty() && !crc, "the refused name " + Quoted(name) + " resolved");
            continue;
        }
        auto it = listed.find(*checked);
        if (it == listed.end()) {
            Check(path == root + *checked && !crc, "the refused entry " + Quoted(name) + " was taken");
            continue;
        }
        Check(path == root + it->second.path,
              Quoted(name) + " resolved to " + Quoted(path) + ", not to its listed path");
        Check(crc == it->second.checksum, Quoted(name) + " has not the checksum of its first entry");
    }
}

void ReadText(std::string_view text) {
    const std::vector<FileListLine> entries = ReadList(text);
    ReadAsPackagedList(text, entries);
}

}  // namespace

void SetUp() {
    engine::Debug::SetLogEnabled(false);
    UseScratchFolderAsEngineFolders();
}

void Run(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    ReadText(text);
    if (text.substr(0, 3) == "BZh") {
        const std::vector<uint8_t> bytes(data, data + size);
        if (auto list = GameClient::ZipUtility::UnzipData(bytes, kMaxListBytes))
            ReadText(AsText(list->data(), list->size()));
    }
}

}  // namespace shellfuzz::file_list
