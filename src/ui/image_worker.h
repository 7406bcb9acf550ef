// The web image cache's worker thread: reading, decoding and saving pictures happen here, so that
// a large picture never stalls a frame. Jobs run one at a time in the order they were posted.
// A job touches no engine object: it works on the bytes it was handed and leaves its result where
// the main thread polls for it. The thread starts with the first job and is stopped and joined
// when the process ends (jobs not begun by then are dropped).
#pragma once

#include <functional>

namespace GameClient {

class ImageWorker {
public:
    // Runs `job` on the worker thread, after the jobs posted before it. Any thread.
    static void Post(std::function<void()> job);
};

}  // namespace GameClient
