// Fuzz target of ZIP reading from memory, the way the script host reads the deciphered script
// archive. Each input is the archive's bytes: opened, then every entry read by its name (as a
// module is looked up) and by its index, under a cap. An archive that does not open, an entry
// that does not decode or check, and one over the cap raise their own errors and nothing else;
// an entry that reads gives the same bytes both ways.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/zip_utility.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/engine/log.h"

namespace shellfuzz::zip_reader {

namespace {

using GameClient::ZipError;
using GameClient::ZipReader;
using GameClient::ZipUtility;

// Script modules are small; a cap this size keeps a bomb from taking the run's time.
constexpr size_t kMaxEntryBytes = 1 << 20;

std::optional<std::vector<uint8_t>> ByIndex(const ZipReader& zip, size_t index) {
    std::vector<uint8_t> data;
    try {
        zip.ReadEntry(index, kMaxEntryBytes, [&](const uint8_t* bytes, size_t size) {
            Check(data.size() + size <= kMaxEntryBytes, "an entry read past its cap");
            data.insert(data.end(), bytes, bytes + size);
        });
    } catch (const ZipError&) {
        return std::nullopt;
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
    return data;
}

}  // namespace

void SetUp() { engine::Debug::SetLogEnabled(false); }

void Run(const uint8_t* data, size_t size) {
    std::optional<ZipReader> zip;
    try {
        zip.emplace(ZipUtility::CreateZipFile(std::vector<uint8_t>(data, data + size), ""));
    } catch (const ZipError&) {
        return;
    }
    const size_t count = zip->EntryCount();
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        try {
            name = zip->EntryName(i);
        } catch (const ZipError&) {
            continue;
        }
        const std::optional<std::vector<uint8_t>> direct = ByIndex(*zip, i);
        // By name: the first entry of that name in any letter case, which may be another one.
        const std::optional<size_t> first = zip->FindIgnoringCase(name);
        Check(first && *first <= i, "the entry \"" + name + "\" is not found by its own name");
        std::optional<std::vector<uint8_t>> named;
        try {
            named = ZipUtility::GetUnzipData(*zip, name, "", kMaxEntryBytes);
            Check(named.has_value(), "GetUnzipData finds no entry named \"" + name + "\"");
        } catch (const ZipError&) {
        } catch (const std::overflow_error&) {}
        if (*first == i) Check(named == direct, "the entry \"" + name + "\" reads differently by name and by index");
    }
}

}  // namespace shellfuzz::zip_reader
