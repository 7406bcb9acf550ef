// Writing ZIP archives from files and folders.

#include <algorithm>
#include <filesystem>

#include "core/file_utils.h"
#include "core/zip_utility.h"
#include "core/zip_writer.h"
#include "platform/engine/log.h"

namespace fs = std::filesystem;

namespace GameClient {

namespace {

// Packs a file, a folder tree or a mixed list into one archive. Each public call opens the output
// first, passes one Archive down through the adding steps, and calls Finish whether or not they
// succeeded. AddFolder adds a folder's files, then recurses into its subfolders. Exceptions raised
// while adding are logged and become false; those from opening or finishing the archive reach the
// caller.
const std::string kFileLog = "[ZipUtility.ZipFile]: ";
const std::string kFolderLog = "[ZipUtility.ZipDirectory]: ";

// What every step of one archive shares.
struct Archive {
    ZipWriter writer;
    // Held by reference, so the caller's filter must outlive the Archive. An empty filter skips
    // nothing.
    const ZipFilter& filter;
    fs::path savePath;
};

// The name a path gives its entry, also for "res/", "." and "a/..", whose last written
// component names nothing (or the wrong thing).
std::string EntryComponent(const std::string& path) {
    // With /w as the working folder, "res/" becomes "/w/res/", whose filename is empty, so the
    // parent step yields "res"; "a/.." becomes "/w/" and yields "w". The root stays nameless and
    // raises ZipError.
    fs::path p = fs::absolute(path).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();
    std::string name = p.filename().string();
    if (name.empty()) throw ZipError("the path " + path + " names no file or folder");
    return name;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The archive being written may lie inside the folder being added; it is never added to itself.
bool IsTheArchive(const fs::path& path, const Archive& archive) {
    std::error_code ec;
    // Compares file identity, not spelling, so another path to the archive matches too. The writer
    // has already created the file by now; an error counts as no match.
    return fs::equivalent(path, archive.savePath, ec);
}

bool AddFile(Archive& archive, const std::string& filePath, const std::string& parent) {
    try {
        std::string name = EntryComponent(filePath);
        // The filter sees the last component, not the whole path; true means skip, which counts as
        // success.
        if (archive.filter && archive.filter(name, false)) return true;
        std::optional<Bytes> data = FileUtils::GetFileRawData(filePath);
        if (!data) throw ZipError("no such file: " + filePath);
        archive.writer.AddFile(FileUtils::CombinePath(parent, name), *data);
        return true;
    } catch (const std::exception& e) {
        engine::Debug::LogError(kFileLog + e.what());
        return false;
    }
}

struct Listing {
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
};

Listing ListFolder(const std::string& folder, const Archive& archive) {
    Listing list;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        fs::file_status own = entry.symlink_status();
        std::error_code ec;
        // Follows links, so a link to a file is added with that file's contents. The error code
        // keeps a broken link from throwing; it ends in the last warning.
        fs::file_status target = entry.status(ec);
        if (fs::is_directory(own)) {
            list.folders.push_back(entry.path());
        } else if (fs::is_regular_file(target)) {
            if (!IsTheArchive(entry.path(), archive)) list.files.push_back(entry.path());
        } else if (fs::is_symlink(own) && fs::is_directory(target)) {
            // A link may point back up the tree; following none keeps the walk finite.
            engine::Debug::LogWarning(kFolderLog + "not following the linked folder " + entry.path().string());
        } else {
            engine::Debug::LogWarning(kFolderLog + "left out " + entry.path().string() + ": not a file or folder");
        }
    }
    // Name order: the same folder gives the same archive on every file system.
    auto byName = [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); };
    std::sort(list.files.begin(), list.files.end(), byName);
    std::sort(list.folders.begin(), list.folders.end(), byName);
    return list;
}

bool AddFolder(Archive& archive, const std::string& folderPath, const std::string& parent) {
    try {
        std::string name = EntryComponent(folderPath);
        if (archive.filter && archive.filter(name, true)) return true;
        std::string entry = FileUtils::CombinePath(parent, name);
        // Written before the children, so an empty folder still gets an entry.
        archive.writer.AddFolder(entry + "/");
        Listing list = ListFolder(folderPath, archive);
        // A file that fails is logged and left out; the folder goes on but no longer reports
        // success, since the archive lacks it.
        bool complete = true;
        // AddFile stands left of && so that it still runs for the files after a failed one.
        for (const fs::path& file : list.files) complete = AddFile(archive, file.string(), entry) && complete;
        for (const fs::path& sub : list.folders)
            if (!AddFolder(archive, sub.string(), entry)) return false;
        return complete;
    } catch (const std::exception& e) {
        engine::Debug::LogError(kFolderLog + e.what());
        return false;
    }
}

Archive OpenArchive(const std::string& savePath, const std::string& password, const ZipFilter& filter) {
    // ZipWriter can be neither copied nor moved, so the Archive must be built directly in the
    // return statement.
    return Archive{ZipWriter(savePath, ZipUtility::kDeflateLevel, password), filter, fs::path(savePath)};
}

}  // namespace

bool ZipUtility::ZipFile(const std::string& filePath, const std::string& savePath, const std::string& pwd) {
    // Declared before the archive, which keeps a reference to it.
    const ZipFilter none;
    Archive archive = OpenArchive(savePath, pwd, none);
    bool ok = IsFile(filePath);
    if (ok)
        ok = AddFile(archive, filePath, "");
    else
        engine::Debug::LogError(kFileLog + "no such file: " + filePath);
    // A missing source thus leaves an archive with no entries. After a failed write this raises
    // ZipError, so the caller gets an exception, not false.
    archive.writer.Finish();
    return ok;
}

// A filter that skips the top folder itself gives an archive with no entries and a true result.
bool ZipUtility::ZipDir(const std::string& dirPath, const std::string& savePath, const std::string& pwd,
                        const ZipFilter& filterFunc) {
    Archive archive = OpenArchive(savePath, pwd, filterFunc);
    bool ok = IsFolder(dirPath);
    if (ok)
        ok = AddFolder(archive, dirPath, "");
    else
        engine::Debug::LogError(kFolderLog + "no such folder: " + dirPath);
    archive.writer.Finish();
    return ok;
}

bool ZipUtility::ZipFileList(const std::vector<std::string>& fileList, const std::string& savePath,
                             const std::string& psw, const ZipFilter& filterFunc) {
    Archive archive = OpenArchive(savePath, psw, filterFunc);
    bool ok = true;
    for (const std::string& item : fileList) {
        if (IsFolder(item)) {
            ok = AddFolder(archive, item, "");
        } else if (IsFile(item)) {
            ok = AddFile(archive, item, "");
        } else {
            engine::Debug::LogError(kFileLog + "no such file or folder: " + item);
            ok = false;
        }
        // The first failure ends the list: for a.txt, gone, b.txt, the first stays in the archive
        // and b.txt is not tried.
        if (!ok) break;
    }
    archive.writer.Finish();
    return ok;
}

}  // namespace GameClient
