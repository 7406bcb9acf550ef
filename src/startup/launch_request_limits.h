// What each request of the launch may cost. The server list, the version and the file list
// are small replies the launch waits for: each request has a total deadline (a server that
// trickles two bytes a second must not hold the launch, it fails into the step's own retry)
// and a cap on its body for its purpose. Resource files have theirs in ResDownloader::Options.
#pragma once

#include <cstdint>

#include "platform/web/web_request.h"

namespace GameClient {

struct LaunchRequestLimits {
    long deadlineSeconds = 30;  // per request, connection included
    uint64_t serverListMaxBytes = uint64_t{64} << 10;
    uint64_t versionMaxBytes = uint64_t{64} << 10;
    // The compressed body, and the list once decompressed (never a larger buffer than this).
    uint64_t fileListMaxBytes = uint64_t{32} << 20;

    // The web request's defaults with the deadline and a body cap of `maxBodyBytes`.
    engine::web::Limits For(uint64_t maxBodyBytes) const;

    // The limits the launch's requests take (main thread); a caller may shorten the deadline.
    static void SetDefaults(const LaunchRequestLimits& limits);
    static const LaunchRequestLimits& Defaults();
};

}  // namespace GameClient
