/*
 * Advances queued tasks a little each frame. The manager walks a linked list from its head and
 * gives each node it reaches one visit, in which the task tries to start, is polled, or ends.
 * Ended tasks are unlinked and their nodes kept for reuse, while the count of running tasks is
 * shared by all queues.
 */
#include "assets/asset_task.h"

namespace GameClient {

int32_t AssetTask::CurTaskNum = 0;
int32_t AssetTask::MaxTaskNum = 5;

bool AssetTask::Update() {
    if (_running) {
        if (!OnUpdate()) return false;
        _running = false;
        --CurTaskNum;
        OnEnd();
        return true;
    }
    // The limit is tested first, so OnStart is not called while no slot is free.
    if (CurTaskNum < MaxTaskNum && OnStart()) {
        _running = true;
        ++CurTaskNum;
    }
    return false;  // a task that starts in a visit is not polled in that visit
}

AssetTaskManager::~AssetTaskManager() {
    for (Node* n = _head; n;) {
        Node* next = n->next;
        // A running task that goes with its queue no longer counts against the process's limit.
        if (n->task->running()) --AssetTask::CurTaskNum;
        delete n;
        n = next;
    }
    for (Node* n : _taskNodeCache) delete n;
}

void AssetTaskManager::AddTask(std::shared_ptr<AssetTask> task) {
    Node* n;
    if (!_taskNodeCache.empty()) {
        n = _taskNodeCache.back();
        _taskNodeCache.pop_back();
    } else {
        n = new Node();
    }
    n->task = std::move(task);
    n->prev = _tail;
    n->next = nullptr;
    if (_tail)
        _tail->next = n;
    else
        _head = n;
    _tail = n;
    ++_count;
}

void AssetTaskManager::Unlink(Node* n) {
    if (n->prev)
        n->prev->next = n->next;
    else
        _head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        _tail = n->prev;
    n->prev = n->next = nullptr;
    --_count;
}

void AssetTaskManager::Update() {
    _watch.Restart();
    _curTaskNode = _head;
    while (_curTaskNode) {
        if (_watch.ElapsedMilliseconds() > 2) break;
        Node* cur = _curTaskNode;
        // With two loads and then a task of another kind queued, the third waits while a load is
        // ahead of it; if both loads end in this run, it becomes the head and is visited at once.
        if (cur->prev && (cur->prev->task->TaskType() != cur->task->TaskType() || cur->task->IsSolo())) break;
        if (cur->task->Update()) {
            cur->task->OnReset();
            // Read before Unlink, which clears the node's links.
            Node* next = cur->next;
            Unlink(cur);
            cur->task.reset();
            _taskNodeCache.push_back(cur);
            _curTaskNode = next;
        } else {
            _curTaskNode = cur->next;
        }
    }
    _curTaskNode = nullptr;
    _watch.Stop();
}

}  // namespace GameClient
