// One row of the resource database's table ResInfo, as read back to be put back later.
#pragma once

#include <cstdint>
#include <string>

namespace GameClient {

struct ResInfoRow {
    std::string filePath;  // relative, as listed
    std::string crc;       // checksum text
    int64_t version = 0;   // 0 or less: packaged; above: downloaded
};

}  // namespace GameClient
