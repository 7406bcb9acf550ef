/*
 * Holds the one process-wide set of launch limits and turns it into the web request's own limits
 * type.
 */
#include "startup/launch_request_limits.h"

namespace GameClient {

namespace {
LaunchRequestLimits& Current() {
    static LaunchRequestLimits limits;
    return limits;
}
}  // namespace

engine::web::Limits LaunchRequestLimits::For(uint64_t maxBodyBytes) const {
    // Starts from the library's defaults so that settings other than the deadline and body cap
    // stay as they are.
    engine::web::Limits limits = engine::web::WebRequest::DefaultLimits();
    limits.totalTimeoutSeconds = deadlineSeconds;
    limits.maxBodyBytes = maxBodyBytes;
    return limits;
}

void LaunchRequestLimits::SetDefaults(const LaunchRequestLimits& limits) { Current() = limits; }
const LaunchRequestLimits& LaunchRequestLimits::Defaults() { return Current(); }

}  // namespace GameClient
