// The server list: the signed request "channel=<id>&time=<t>&ticket=<md5>", where the ticket
// is the lowercase hexadecimal MD5 of "channel=<id>&time=<t>" with the signing key appended
// directly (nothing is URL-encoded, so the channel id is held to a safe alphabet), and the
// reading of its reply into the server configuration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GameClient {

struct ServerListRequest {
    std::string url;        // the address to send
    std::string loggedUrl;  // the same with the ticket redacted, for the log
};

// Letters, digits, '_', '.', '-', 1 to 64 of them.
bool IsValidChannelId(const std::string& id);

// The address for root, channel, time and key (the digest through GameTool::GetMD5).
ServerListRequest BuildServerListRequest(const std::string& rootUrl, const std::string& channel, int64_t time,
                                         const std::string& key);

// Reads the server-list reply into the server configuration: a flat JSON object (as
// JsonConverter reads one) whose "info" is "1" replaces the configuration with its pairs. Any
// other reply leaves the configuration as it was and gives false, the reason in *why (a reply
// that is no such object also logs "GetServerInfoState: Parse ServerConfig Error!").
bool ApplyServerListReply(const std::vector<uint8_t>& reply, std::string* why);

}  // namespace GameClient
