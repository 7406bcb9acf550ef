/*
 * Walks the packed layout with bounds-checked reads to find the fields a test wants to damage,
 * then overwrites them in place. Numbers are little-endian and strings carry a u16 length in
 * front. Call Reseal after the last change, as each later edit makes the checksum stale again.
 */
#include "bundle_fixtures/bundle_surgery.h"

#include <span>
#include <stdexcept>

#include "platform/bundles/bundle_format.h"

namespace testsupport {

namespace {
uint16_t GetU16(const std::vector<uint8_t>& f, size_t at) { return uint16_t(f.at(at) | f.at(at + 1) << 8); }
size_t SkipString(const std::vector<uint8_t>& f, size_t at) { return at + 2 + GetU16(f, at); }
}  // namespace

uint64_t GetU64(const std::vector<uint8_t>& f, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | f.at(at + i);
    return v;
}

IndexPlace IndexFieldsOf(const std::vector<uint8_t>& f, size_t i) {
    size_t at = engine::kBundleHeaderBytes;
    at = SkipString(f, at);                 // bundle name
    for (int list = 0; list < 2; ++list) {  // dependencies, then type names
        uint16_t n = GetU16(f, at);
        at += 2;
        for (uint16_t k = 0; k < n; ++k) at = SkipString(f, at);
    }
    // An entry is its name followed by 18 bytes: a u16 type index, a u64 offset and a u64 length,
    // hence the places +0, +2 and +10.
    for (size_t k = 0;; ++k) {
        at = SkipString(f, at);
        if (k == i) return {at, at + 2, at + 10};
        at += 18;
        if (at >= f.size()) throw std::out_of_range("IndexFieldsOf: no such asset");
    }
}

size_t DataStartOf(const std::vector<uint8_t>& f) {
    // The header holds the size of the metadata as a u32 at byte 8, and the data follows that
    // metadata.
    uint32_t meta = uint32_t(f.at(8)) | uint32_t(f.at(9)) << 8 | uint32_t(f.at(10)) << 16 | uint32_t(f.at(11)) << 24;
    return engine::kBundleHeaderBytes + meta;
}

void PutU16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
    f.at(at) = uint8_t(v);
    f.at(at + 1) = uint8_t(v >> 8);
}
void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f.at(at + i) = uint8_t(v >> (8 * i));
}
void PutU64(std::vector<uint8_t>& f, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) f.at(at + i) = uint8_t(v >> (8 * i));
}

void Reseal(std::vector<uint8_t>& f) {
    // The trailer is left out of the sum because it holds the sum.
    size_t end = f.size() - engine::kBundleTrailerBytes;
    PutU32(f, end, engine::BundleChecksum(std::span<const uint8_t>(f.data(), end)));
}

}  // namespace testsupport
