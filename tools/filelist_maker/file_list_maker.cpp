/*
 * Builds the list of bundles that the shell reads, as zipped text. Manifest lines of name, path
 * and priority are parsed into entries; each entry is then checked against the resource folder,
 * measured, and written as one line of name, path, size, checksum and priority. The entries keep
 * the order in which they were given. A bad entry throws FileListError and ends the run, so a
 * partial list is never returned.
 */
#include "filelist_maker/file_list_maker.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>

#include "core/game_tool.h"
#include "core/resource_path.h"
#include "core/zip_utility.h"

namespace tools {

namespace {

// The result is a view into the caller's text and lives no longer than that. Blank input gives an
// empty view, so the second search always finds a character.
std::string_view Trim(std::string_view s) {
    size_t start = s.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    size_t end = s.find_last_not_of(" \t");
    return s.substr(start, end - start + 1);
}

// Keeps empty fields, so the count is always one more than the separators: "a||3" gives "a", ""
// and "3". An omitted value thus stays in its place and is refused by the check for that field.
std::vector<std::string_view> Split(std::string_view line, char sep) {
    std::vector<std::string_view> fields;
    for (size_t at = 0;;) {
        size_t next = line.find(sep, at);
        fields.push_back(line.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return fields;
        at = next + 1;
    }
}

// A name or path as the list must hold it: the shell looks bundles up by the exact text, so a
// path that its rule would rewrite is refused rather than silently rewritten.
void CheckRelative(std::string_view what, const std::string& text) {
    // The list has no way to escape a separator, so a '|' inside a name would shift all fields
    // after it.
    if (text.find('|') != std::string::npos)
        throw FileListError(std::string(what) + " \"" + text + "\" holds '|', the list's field separator");
    std::optional<std::string> normal = GameClient::ResourcePath::Validate(text);
    if (!normal)
        throw FileListError(std::string(what) + " \"" + text +
                            "\" is not a relative path (empty, absolute, '.' or '..' parts, control characters)");
    if (*normal != text)
        throw FileListError(std::string(what) + " \"" + text + "\" is not in normal form; write \"" + *normal + "\"");
}

struct FileFacts {
    uint64_t size = 0;
    uint64_t checksum = 0;
};

// Size and checksum from the same pass over the bytes, so the two always describe one content.
FileFacts ReadFacts(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw FileListError("no such file: " + file.string());
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!f) throw FileListError("cannot open " + file.string());
    FileFacts facts;
    // The running value goes back in with each chunk, so the chunks count as one stream whatever
    // their sizes. What the last call returns is listed as it is; an empty file keeps this
    // starting value.
    facts.checksum = 0xFFFFFFFFu;
    std::vector<uint8_t> buffer(1 << 20);
    for (;;) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), f.get());
        if (n == 0) break;
        facts.size += n;
        // Tested after each chunk, so an oversized file is given up soon after passing the limit.
        // 2147483647 bytes still pass, one more does not.
        if (facts.size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw FileListError(file.string() + " is 2 GiB or more; the list holds sizes as signed 32-bit numbers");
        facts.checksum = GameClient::GameTool::GetCRC32(std::span<const uint8_t>(buffer.data(), n), facts.checksum);
    }
    // fread returns 0 at the end of the file and on an error alike. Without this test, a file that
    // broke off halfway would be listed with the facts of its first part.
    if (std::ferror(f.get())) throw FileListError("cannot read " + file.string());
    return facts;
}

}  // namespace

std::vector<ListedBundle> ParseManifest(std::string_view text) {
    std::vector<ListedBundle> bundles;
    int lineNo = 0;
    for (std::string_view rest = text; !rest.empty();) {
        size_t end = rest.find('\n');
        // For a last line without a line feed `end` is npos; substr then takes all that is left,
        // and `rest` becomes empty, which ends the loop.
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in an editor.
        ++lineNo;
        // Trim removes only spaces and tabs, so the carriage return of a CRLF file has to go
        // first.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        std::string where = "manifest line " + std::to_string(lineNo) + ": ";
        std::vector<std::string_view> fields = Split(line, '|');
        if (fields.size() != 3)
            throw FileListError(where + "expected name|path|priority, got " + std::to_string(fields.size()) +
                                " fields");
        ListedBundle b{std::string(Trim(fields[0])), std::string(Trim(fields[1])), 0};
        std::string_view priority = Trim(fields[2]);
        // from_chars takes a minus sign but no plus: "-5" is accepted, "+5" is not. The ptr test
        // refuses trailing text such as "5x".
        auto [ptr, ec] = std::from_chars(priority.data(), priority.data() + priority.size(), b.priority);
        if (priority.empty() || ec != std::errc() || ptr != priority.data() + priority.size())
            throw FileListError(where + "priority \"" + std::string(priority) + "\" is not a signed 32-bit decimal");
        // CheckRelative knows nothing of lines, so its message is caught and thrown again with the
        // line number in front.
        try {
            CheckRelative("bundle name", b.name);
            CheckRelative("path", b.path);
        } catch (const FileListError& e) {
            throw FileListError(where + e.what());
        }
        bundles.push_back(std::move(b));
    }
    return bundles;
}

std::string MakeFileListText(const std::string& resourceFolder, const std::vector<ListedBundle>& bundles) {
    std::error_code ec;
    if (!std::filesystem::is_directory(resourceFolder, ec))
        throw FileListError("no such resource folder: " + resourceFolder);
    std::set<std::string, std::less<>> names;
    std::string text;
    for (const ListedBundle& b : bundles) {
        // Checked again because the entries may come from a caller that did not use ParseManifest.
        CheckRelative("bundle name", b.name);
        CheckRelative("path", b.path);
        // The shell keeps one entry per name; a second line would be silently dropped there.
        if (!names.insert(b.name).second) throw FileListError("bundle " + b.name + " is listed twice");
        FileFacts facts = ReadFacts(std::filesystem::path(resourceFolder) / b.path);
        // A file of 1024 bytes with checksum 77 and priority 5 gives "ui/a.ab|ui/a.ab|1024|77|5"
        // when name and path are the same.
        text += b.name + "|" + b.path + "|" + std::to_string(facts.size) + "|" + std::to_string(facts.checksum) + "|" +
                std::to_string(b.priority) + "\n";
    }
    return text;
}

std::vector<uint8_t> MakeFileList(const std::string& resourceFolder, const std::vector<ListedBundle>& bundles) {
    std::string text = MakeFileListText(resourceFolder, bundles);
    return GameClient::ZipUtility::ZipData(std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace tools
