#include "core/sqlite_store.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/engine/log.h"

namespace GameClient {

namespace fs = std::filesystem;

namespace {
constexpr const char* kAsideMark = ".bad-";
constexpr const char* kJournals[] = {"-journal", "-wal", "-shm"};

// The (seconds, n) of a set-aside name "<file>.bad-<seconds>[-<n>]", or nothing for any other
// name (a journal set aside with it included).
std::optional<std::pair<int64_t, int64_t>> AsideOrder(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0) return std::nullopt;
    std::string_view rest(name);
    rest.remove_prefix(prefix.size());
    int64_t seconds = 0, n = 0;
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
    if (r.ec != std::errc() || r.ptr == rest.data()) return std::nullopt;
    rest.remove_prefix(static_cast<size_t>(r.ptr - rest.data()));
    if (!rest.empty() && rest.front() == '-' && rest.size() > 1 && std::isdigit(static_cast<unsigned char>(rest[1]))) {
        rest.remove_prefix(1);
        r = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        if (r.ec != std::errc()) return std::nullopt;
        rest.remove_prefix(static_cast<size_t>(r.ptr - rest.data()));
    }
    if (!rest.empty()) return std::nullopt;
    return std::make_pair(seconds, n);
}

// The set-aside files of a store, newest first.
std::vector<std::tuple<int64_t, int64_t, fs::path>> AsideFiles(const fs::path& file) {
    std::error_code ec;
    const std::string prefix = file.filename().string() + kAsideMark;
    std::vector<std::tuple<int64_t, int64_t, fs::path>> aside;
    for (const auto& e : fs::directory_iterator(file.parent_path(), ec)) {
        if (auto order = AsideOrder(e.path().filename().string(), prefix))
            aside.emplace_back(order->first, order->second, e.path());
    }
    std::sort(aside.begin(), aside.end(), [](const auto& a, const auto& b) { return a > b; });
    return aside;
}

void RemoveOldAside(const fs::path& file) {
    auto aside = AsideFiles(file);
    std::error_code ec;
    for (size_t i = SqliteStore::kKeptAside; i < aside.size(); ++i) {
        const fs::path& old = std::get<2>(aside[i]);
        fs::remove(old, ec);
        for (const char* journal : kJournals) fs::remove(old.string() + journal, ec);
    }
}
}  // namespace

bool SqliteStore::SetAside(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    // Two set aside in one second must not overwrite each other, and the later one must sort
    // as the newer: n is one past the highest of that second.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    int64_t n = 0;
    for (const auto& [seconds, k, file] : AsideFiles(path))
        if (seconds == now) n = std::max(n, k + 1);
    const std::string aside = path + kAsideMark + std::to_string(now) + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        engine::Debug::LogError("Sqlite: " + path + " cannot be set aside: " + ec.message());
        return false;
    }
    // Its journal belongs to it: a new database must not pick it up.
    for (const char* journal : kJournals) {
        std::error_code ignored;
        if (fs::exists(path + journal, ignored)) fs::rename(path + journal, aside + journal, ignored);
    }
    engine::Debug::LogWarning("Sqlite: " + fs::path(path).filename().string() + " set aside as " + aside);
    RemoveOldAside(path);
    return true;
}

std::unique_ptr<SqliteTool> SqliteStore::Open(const std::string& path, const std::function<void()>& beforeSetAside) {
    auto tool = std::make_unique<SqliteTool>();
    tool->OpenDB(SqliteTool::ConnectionString(path));
    if (tool->IsOpen()) return tool;
    if (tool->openFault() != SqliteOpenFault::Damaged) return nullptr;
    if (beforeSetAside) beforeSetAside();
    if (!SetAside(path)) return nullptr;
    tool->OpenDB(SqliteTool::ConnectionString(path));
    if (tool->IsOpen()) return tool;
    return nullptr;
}

}  // namespace GameClient
