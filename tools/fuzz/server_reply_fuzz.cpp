// Fuzz target of the two replies the launch reads from the publisher's servers. Each input is
// the body of both:
//   - the server-list reply: its log excerpt, then the reply read into the server configuration
//     as the GetServerInfo state reads it (all of it or nothing), then the two folder addresses
//     the resource update takes from that configuration and the addresses it makes of them;
//   - the version reply: read as the new resource version.
#include <optional>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "core/http_request.h"
#include "core/json_converter.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "number_oracle.h"
#include "platform/engine/log.h"
#include "startup/log_excerpt.h"
#include "startup/res_download_mgr.h"
#include "startup/server_list_request.h"
#include "utf8_oracle.h"

namespace shellfuzz::server_reply {

namespace {

using GameClient::GameConfig;
using GameClient::TextMap;

// A log line quotes at most the excerpt's length of a body, never half a character.
void CheckExcerpt(std::string_view body) {
    const std::string excerpt = GameClient::LogExcerpt(body);
    if (body.size() <= GameClient::kLogExcerptBytes) {
        Check(excerpt == body, "a short body is not quoted whole");
        return;
    }
    const std::string tail = "... (" + std::to_string(body.size()) + " bytes)";
    Check(excerpt.size() >= tail.size() && excerpt.compare(excerpt.size() - tail.size(), tail.size(), tail) == 0,
          "a cut excerpt does not say the length");
    const std::string_view quoted = std::string_view(excerpt).substr(0, excerpt.size() - tail.size());
    Check(quoted.size() <= GameClient::kLogExcerptBytes && body.substr(0, quoted.size()) == quoted,
          "the excerpt is not the body's beginning");
    if (IsWellFormedUtf8(body)) Check(IsWellFormedUtf8(quoted), "the excerpt cuts a character");
}

std::vector<TextMap::Pair> Pairs(const TextMap& map) { return {map.begin(), map.end()}; }

void ReadServerList(const std::vector<uint8_t>& reply) {
    CheckExcerpt(AsText(reply.data(), reply.size()));
    // A configuration from an earlier reply, which a refused one must leave as it is.
    GameConfig::ClearServerConfig();
    GameConfig::AddServerConfig("res_url", "http://earlier.example/res/");
    const std::vector<TextMap::Pair> before = Pairs(GameConfig::ServerConfigMap());

    std::string why;
    const bool applied = GameClient::ApplyServerListReply(reply, &why);
    TextMap parsed;
    const bool flat = GameClient::JsonConverter::ParseJson(std::optional<GameClient::Bytes>(reply), parsed);
    if (!applied) {
        Check(!why.empty(), "a refused reply without a reason");
        Check(Pairs(GameConfig::ServerConfigMap()) == before, "a refused reply changed the server configuration");
        Check(!flat || parsed.Get("info") != std::optional<std::string>("1"), "a good reply was refused: " + why);
        return;
    }
    Check(flat && parsed.Get("info") == std::optional<std::string>("1"), "a reply without \"info\" 1 was applied");
    Check(Pairs(GameConfig::ServerConfigMap()) == Pairs(parsed), "the server configuration is not the reply's pairs");

    // The resource update's addresses.
    for (const char* key : {"version_url", "res_url"}) {
        std::optional<std::string> folder = GameClient::ResDownloadMgr::ServerFolder(key);
        if (!folder) continue;
        Check(GameClient::HttpRequest::IsWebAddress(*folder) && folder->back() == '/',
              std::string("the folder of ") + key + " is no web folder: " + *folder);
        const std::string version = GameClient::ResDownloadMgr::VersionRequestUrl(*folder + "android/version", 1.7e12);
        Check(version == *folder + "android/version?n=1700000000000", "the version address is " + version);
    }
}

// The update manager takes the body as the new version when it is a number, else the step fails.
void ReadVersion(std::string_view body) {
    const std::string text(body);
    CheckNumber("ParseInt32", text, GameClient::ParseInt32(text), StrictDecimal<int>(text));
}

}  // namespace

void SetUp() { engine::Debug::SetLogEnabled(false); }

void Run(const uint8_t* data, size_t size) {
    ReadServerList(std::vector<uint8_t>(data, data + size));
    ReadVersion(AsText(data, size));
}

}  // namespace shellfuzz::server_reply
