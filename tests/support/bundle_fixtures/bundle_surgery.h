// Surgery on packed bundle files, to make the damaged inputs a reader must refuse: the places
// of header and index fields, and a fresh checksum after a change, so that the check under
// test is the one that sees the damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct IndexPlace {
    size_t typeIndex;  // of the u16 type index
    size_t offset;     // of the u64 offset
    size_t length;     // of the u64 length
};

// Where the index fields of asset `i` lie in a sound file.
IndexPlace IndexFieldsOf(const std::vector<uint8_t>& file, size_t i);
// Where the data section starts.
size_t DataStartOf(const std::vector<uint8_t>& file);

void PutU16(std::vector<uint8_t>& file, size_t at, uint16_t v);
void PutU32(std::vector<uint8_t>& file, size_t at, uint32_t v);
void PutU64(std::vector<uint8_t>& file, size_t at, uint64_t v);
uint64_t GetU64(const std::vector<uint8_t>& file, size_t at);

// Writes the checksum of everything before the trailer into the trailer.
void Reseal(std::vector<uint8_t>& file);

}  // namespace testsupport
