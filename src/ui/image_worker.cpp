/*
 * Runs posted jobs one after another on a single background thread. Post queues a job under a
 * mutex and wakes the thread; Run takes it out under the same mutex and calls it. The destructor
 * sets the stop flag, empties the queue and waits for a job already running.
 */
#include "ui/image_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace GameClient {

namespace {

class Worker {
public:
    ~Worker() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
            _jobs.clear();
        }
        _wake.notify_all();
        if (_thread.joinable()) _thread.join();
    }

    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
            // Started under the lock, so that two threads posting at once cannot both start it.
            if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
        }
        _wake.notify_one();
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
                if (_stop) return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            // Called with the lock released, so that a long job does not hold up Post and a job
            // may itself post another.
            job();
        }
    }

    std::mutex _mutex;  // guards the two below
    std::deque<std::function<void()>> _jobs;
    bool _stop = false;
    std::condition_variable _wake;
    std::thread _thread;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

}  // namespace

void ImageWorker::Post(std::function<void()> job) { TheWorker().Post(std::move(job)); }

}  // namespace GameClient
