// Flat JSON: a JSON text read into a text-to-text map, and such a map written back.
#pragma once

#include <optional>
#include <string>

#include "core/file_utils.h"
#include "core/text_map.h"

namespace GameClient {

class JsonConverter {
public:
    // Adds every leaf value of the text to `data` under the last property name read before
    // it, walking the tokens in document order: nesting is flattened, nulls are skipped,
    // booleans become "True"/"False", numbers their decimal text. A value without a key, or
    // under a key already in the map, is logged ("JsonConverter: Key {0} Error!") and the
    // first value stays. False when any key was rejected or the text is not JSON (logged as
    // "[JsonConverter.ParseJson]: ..."); what was read before an error stays in the map.
    static bool ParseJson(const std::string& jsonStr, TextMap& data);
    static bool ParseJson(const std::optional<Bytes>& jsonData, TextMap& data);

    // The map as one JSON object, its pairs in the map's order, every value a JSON string.
    static std::string ToJsonString(const TextMap& data);
};

}  // namespace GameClient
