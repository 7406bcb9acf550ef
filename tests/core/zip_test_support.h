// Shared pieces of the compression tests: a fixture that captures the log and gives a fresh
// folder, a reader of the raw central directory (to check and to damage archives byte by
// byte), folder snapshots, and a runner for the command-line tools.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/engine/instance_set.h"
#include "platform/engine/log.h"

namespace ziptest {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string ToText(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline Bytes ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a shell command line; gives its exit status, or -1 when it did not exit normally.
inline int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
inline uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }
inline void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct CentralEntry {
    std::string name;
    uint16_t madeBy, flags, method, time, date;
    uint32_t crc, compressedSize, size, externalAttributes, localOffset;
    size_t centralOffset;  // where this header starts in the archive
};

// The central directory of a classic (not ZIP64) archive without a comment.
inline std::vector<CentralEntry> CentralDirectory(const Bytes& zip) {
    std::vector<CentralEntry> entries;
    if (zip.size() < 22 || U32(zip, zip.size() - 22) != 0x06054b50) {
        ADD_FAILURE() << "no end record";
        return entries;
    }
    size_t at = U32(zip, zip.size() - 22 + 16);
    uint16_t count = U16(zip, zip.size() - 22 + 10);
    for (uint16_t i = 0; i < count; ++i) {
        if (U32(zip, at) != 0x02014b50) {
            ADD_FAILURE() << "bad central header " << i;
            break;
        }
        CentralEntry e{};
        e.centralOffset = at;
        e.madeBy = U16(zip, at + 4);
        e.flags = U16(zip, at + 8);
        e.method = U16(zip, at + 10);
        e.time = U16(zip, at + 12);
        e.date = U16(zip, at + 14);
        e.crc = U32(zip, at + 16);
        e.compressedSize = U32(zip, at + 20);
        e.size = U32(zip, at + 24);
        uint16_t nameLength = U16(zip, at + 28), extra = U16(zip, at + 30), comment = U16(zip, at + 32);
        e.externalAttributes = U32(zip, at + 38);
        e.localOffset = U32(zip, at + 42);
        e.name.assign(zip.begin() + at + 46, zip.begin() + at + 46 + nameLength);
        entries.push_back(e);
        at += 46 + nameLength + extra + comment;
    }
    return entries;
}

inline std::vector<std::string> EntryNames(const std::string& zipPath) {
    std::vector<std::string> names;
    for (const auto& e : CentralDirectory(ReadAll(zipPath))) names.push_back(e.name);
    return names;
}

// Every file and folder below root: relative path -> content, folders as "name/" -> "".
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string relative = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_directory())
            tree[relative + "/"] = "";
        else
            tree[relative] = ToText(ReadAll(entry.path().string()));
    }
    return tree;
}

// A fresh folder and the captured log (of a fresh instance set) for each test.
class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetSink([this](const engine::LogMessage& m) { logs.push_back(m); });
    }
    void TearDown() override { instances.reset(); }

    bool Logged(engine::LogType type, const std::string& part) const {
        for (const auto& m : logs)
            if (m.type == type && m.message.find(part) != std::string::npos) return true;
        return false;
    }
    bool AnyLogContains(const std::string& part) const {
        for (const auto& m : logs)
            if (m.message.find(part) != std::string::npos) return true;
        return false;
    }

    testsupport::TempDir dir;
    std::vector<engine::LogMessage> logs;
    std::optional<engine::InstanceSet> instances{std::in_place};
};

}  // namespace ziptest
