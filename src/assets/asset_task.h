// The asset task queue: bundle loads, asset loads and unloads run as small tasks in arrival
// order, advanced once per frame within a time budget.
//
// Each frame the queue is visited from its head. The run stops before a task when more than
// 2 ms (whole milliseconds) have passed since it began, when the task's predecessor in the
// queue is of another kind, or when the task must run alone and is not at the head. A visited
// idle task starts when fewer tasks than the running limit are running; a running task is
// polled, and once its work is done it ends and leaves the queue. So a task needs two visits
// at least: one to start and a later one to end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/time.h"

namespace GameClient {

class AssetTask {
public:
    virtual ~AssetTask() = default;

    // Tries to start the work: true when started, false to be asked again at a later visit.
    virtual bool OnStart() = 0;
    // True once the started work has finished.
    virtual bool OnUpdate() = 0;
    // Completes the task after its work finished.
    virtual void OnEnd() = 0;
    // Drops the task's references after it left the queue.
    virtual void OnReset() = 0;
    virtual int TaskType() const { return 0; }
    virtual bool IsSolo() const { return false; }

    // One visit: true when the task finished in it.
    bool Update();
    void Reset() { OnReset(); }
    bool running() const { return _running; }

    // Tasks started and not yet finished, over the whole process, and the limit on them.
    static int32_t CurTaskNum;
    static int32_t MaxTaskNum;
    static void SetMaxTaskNum(int32_t value) { MaxTaskNum = value; }

private:
    bool _running = false;
};

class AssetTaskManager {
public:
    AssetTaskManager() = default;
    ~AssetTaskManager();
    AssetTaskManager(const AssetTaskManager&) = delete;
    AssetTaskManager& operator=(const AssetTaskManager&) = delete;

    // Appends at the tail, in a node from the spare stack when there is one.
    void AddTask(std::shared_ptr<AssetTask> task);
    // One frame's run.
    void Update();
    // Tasks in the queue, started or not.
    int GetTaskNum() const { return _count; }
    // Spare list nodes kept for reuse.
    size_t SpareNodeCount() const { return _taskNodeCache.size(); }

private:
    struct Node {
        std::shared_ptr<AssetTask> task;
        Node* prev = nullptr;
        Node* next = nullptr;
    };
    void Unlink(Node* n);

    Node* _curTaskNode = nullptr;
    Node* _head = nullptr;
    Node* _tail = nullptr;
    int _count = 0;
    std::vector<Node*> _taskNodeCache;
    engine::Stopwatch _watch;
};

}  // namespace GameClient
