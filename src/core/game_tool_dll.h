// The game core's tool entries (libtolvane), each looked up by name at its first call. A
// missing entry raises native::NotSupportedError naming it.
#pragma once

#include <cstdint>

#include "platform/native/resolver.h"

namespace GamePlugins {

class GameToolDll {
public:
    using LOGGER_DELEGATE = void (*)(const char* text);

    static inline native::Entry<void(LOGGER_DELEGATE)> GameTool_SetLoggerFunc{"tolvane", "GameTool_SetLoggerFunc"};
    static inline native::Entry<const char*(const uint8_t*, int)> GameTool_GetMD5{"tolvane", "GameTool_GetMD5"};
    static inline native::Entry<void(uint8_t*, uint32_t, uint32_t)> GameTool_EncryptData{"tolvane",
                                                                                         "GameTool_EncryptData"};
    static inline native::Entry<void(uint8_t*, uint32_t, uint32_t)> GameTool_DecryptData{"tolvane",
                                                                                         "GameTool_DecryptData"};
    static inline native::Entry<int()> GameTool_GetDecryptKey{"tolvane", "GameTool_GetDecryptKey"};
};

}  // namespace GamePlugins
