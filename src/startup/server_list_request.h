// The signed server-list request: "channel=<id>&time=<t>&ticket=<md5>", where the ticket is
// the lowercase hexadecimal MD5 of "channel=<id>&time=<t>" with the signing key appended
// directly. Nothing is URL-encoded, so the channel id is held to a safe alphabet.
#pragma once

#include <cstdint>
#include <string>

namespace GameClient {

struct ServerListRequest {
    std::string url;       // the address to send
    std::string loggedUrl; // the same with the ticket redacted, for the log
};

// Letters, digits, '_', '.', '-', 1 to 64 of them.
bool IsValidChannelId(const std::string& id);

// The address for root, channel, time and key (the digest through GameTool::GetMD5).
ServerListRequest BuildServerListRequest(const std::string& rootUrl, const std::string& channel, int64_t time,
                                         const std::string& key);

}  // namespace GameClient
