#include "core/file_utils.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "core/app_interface.h"
#include "core/file_writer.h"
#include "platform/engine/log.h"
#include "platform/web/web_request.h"

namespace GameClient {

std::string FileUtils::CombinePath(const std::string& path1, const std::string& path2) {
    std::string r;
    if (path1.empty())
        r = path2;
    else if (path2.empty())
        r = path1;
    else if (path2.front() == '/')
        r = path2;
    else if (path1.back() == '/')
        r = path1 + path2;
    else
        r = path1 + "/" + path2;
    std::replace(r.begin(), r.end(), '\\', '/');
    return r;
}

std::optional<Bytes> FileUtils::GetFileData(const std::string& path) {
    auto req = engine::web::WebRequest::Get(path);
    req->Send();
    // Packaged reads are local: they are done once Send returns. A network address would
    // need frames to pass, which a blocking read cannot give, so it is refused.
    if (!req->isDone()) {
        req->Abort();
        engine::Debug::LogError("[FileUtils.GetFileData]: not a packaged file: " + path);
        return std::nullopt;
    }
    if (req->result() != engine::web::Result::Success) {
        engine::Debug::LogError("[FileUtils.GetFileData]: " + req->error());
        return std::nullopt;
    }
    return req->bytes();
}

void FileUtils::GetFileDataAsync(const std::string& path, std::function<void(std::optional<Bytes>)> callback) {
    auto task = [](std::string path, std::function<void(std::optional<Bytes>)> callback) -> engine::Task {
        auto req = engine::web::WebRequest::Get(path);
        req->Send();
        // A packaged read is done once Send returns; the callback still waits for a later frame,
        // as every per-frame task's does, and never comes inside the call that started it.
        do co_await engine::WaitForNextFrame();
        while (!req->isDone());
        std::optional<Bytes> body;
        if (req->result() == engine::web::Result::Success)
            body = req->bytes();
        else
            engine::Debug::LogError("[FileUtils.GetFileDataAsync]: " + req->error());
        if (callback) callback(std::move(body));
    };
    AppInterface::Start(task(path, std::move(callback)));
}

std::optional<Bytes> FileUtils::GetFileRawData(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT) return std::nullopt;
        throw std::runtime_error("Cannot open " + path + ": " + std::strerror(errno));
    }
    Bytes out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread gives 0 both at the end of the file and on an error. Only ferror tells them apart, and
    // it must be asked before fclose ends the stream.
    bool err = std::ferror(f) != 0;
    std::fclose(f);
    if (err) throw std::runtime_error("Cannot read " + path);
    return out;
}

std::optional<std::string> FileUtils::GetStringFromFile(const std::string& filePath) {
    auto bytes = GetFileRawData(filePath);
    if (!bytes) return std::nullopt;
    // The bytes are kept unchanged, including a byte-order mark, which StreamingAssetInfo::GetText
    // would leave out.
    return std::string(bytes->begin(), bytes->end());
}

void FileUtils::WriteStringToFile(const std::string& filePath, const std::string& content) {
    FileWriter::WriteAtomic(filePath, content);
}

}  // namespace GameClient
