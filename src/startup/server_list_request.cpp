/*
 * Builds the signed address of the server-list request and puts a checked reply into the global
 * configuration, which stays untouched until both checks on the reply have passed.
 */
#include "startup/server_list_request.h"

#include "core/game_config.h"
#include "core/game_tool.h"
#include "core/json_converter.h"
#include "platform/engine/log.h"

namespace GameClient {

bool IsValidChannelId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

ServerListRequest BuildServerListRequest(const std::string& rootUrl, const std::string& channel, int64_t time,
                                         const std::string& key) {
    // The same two strings go into the digest and into the address, so the ticket matches what is
    // sent; a change to one use alone would break that. The channel is not tested here: callers
    // run IsValidChannelId first.
    std::string channelPart = "channel=" + channel;
    std::string timePart = "time=" + std::to_string(time);
    std::string ticketPart = "ticket=" + GameTool::GetMD5(channelPart + "&" + timePart + key);
    std::string head = rootUrl + "?" + channelPart + "&" + timePart + "&";
    return {head + ticketPart, head + "ticket=<redacted>"};
}

bool ApplyServerListReply(const std::vector<uint8_t>& reply, std::string* why) {
    TextMap map;
    if (!JsonConverter::ParseJson(std::optional<Bytes>(reply), map)) {
        engine::Debug::LogError("GetServerInfoState: Parse ServerConfig Error!");
        *why = "the reply is not a flat JSON object";
        return false;
    }
    if (map.Get("info") != std::optional<std::string>("1")) {
        *why = "the reply's \"info\" is not \"1\"";
        return false;
    }
    // Clearing before adding drops keys that the new reply no longer carries.
    GameConfig::ClearServerConfig();
    for (const auto& [k, v] : map) GameConfig::AddServerConfig(k, v);
    return true;
}

}  // namespace GameClient
