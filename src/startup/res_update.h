// The update's summary that scripts read: the stored version seen at the version check, and
// how many bundles (and bytes) the comparisons found to differ and how many of them are in
// place. Everything starts at 0 and is only added to.
#pragma once

#include <cstdint>

namespace GameClient {

struct ResUpdate {
    int Version = 0;
    int TotalNum = 0;
    int CurNum = 0;
    int64_t TotalSize = 0;  // listed sizes of TotalNum
    int64_t CurSize = 0;    // listed sizes of CurNum
};

}  // namespace GameClient
