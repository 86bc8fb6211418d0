#include "driver/worker_pool.h"

#include <utility>

namespace kestron {

WorkerPool::WorkerPool(int workers) {
  workers_.reserve(static_cast<size_t>(workers));
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  taskReady_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::submit(size_t tag, std::function<void()> task) {
  bool more;
  {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_.push_back({tag, std::move(task)});
    more = waiting_.size() > 1;
  }
  // One task alone the caller may well run itself (takeFinished); a
  // worker is woken, which costs the caller more than a small task, once
  // tasks queue up.
  if (more) taskReady_.notify_one();
}

size_t WorkerPool::takeFinished() {
  std::unique_lock<std::mutex> hold(lock_);
  // Rather than wait for a worker to take a task that waits, the caller
  // runs it itself: a run of many small files would otherwise spend more
  // on waking threads than on the files.
  if (finished_.empty() && !waiting_.empty()) {
    Task task = std::move(waiting_.front());
    waiting_.pop_front();
    hold.unlock();
    task.run();
    return task.tag;
  }
  taskFinished_.wait(hold, [this] { return !finished_.empty(); });
  size_t tag = finished_.front();
  finished_.pop_front();
  return tag;
}

void WorkerPool::work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    taskReady_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
    // Tasks handed in before the end are still run.
    if (waiting_.empty()) return;
    Task task = std::move(waiting_.front());
    waiting_.pop_front();
    hold.unlock();
    task.run();
    task.run = nullptr;
    hold.lock();
    finished_.push_back(task.tag);
    taskFinished_.notify_one();
  }
}

}  // namespace kestron
