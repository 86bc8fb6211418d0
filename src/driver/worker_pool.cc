#include "driver/worker_pool.h"

#include <algorithm>
#include <utility>

namespace kestron {

WorkerPool::WorkerPool(int workers, std::function<void()> start) {
  workers_.reserve(static_cast<size_t>(workers));
  for (int i = 0; i < workers; ++i) {
    workers_.emplace_back([this, start] {
      start();
      work();
    });
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  taskReady_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::submit(size_t tag, std::function<void()> task, bool wake) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_.push_back({tag, std::move(task)});
    wake = wake && sleeping_ > 0;
  }
  if (wake) taskReady_.notify_one();
}

size_t WorkerPool::takeFinished() {
  std::unique_lock<std::mutex> hold(lock_);
  // A task waits while every worker is busy: rather than wait for one of
  // them, the caller runs it itself.
  if (finished_.empty() && !waiting_.empty() && sleeping_ == 0) {
    Task task = std::move(waiting_.front());
    waiting_.pop_front();
    hold.unlock();
    task.run();
    return task.tag;
  }
  if (finished_.empty()) {
    // Tasks handed in without a wake wait no longer than this.
    size_t wakes = std::min<size_t>(waiting_.size(), static_cast<size_t>(sleeping_));
    if (wakes > 0) {
      hold.unlock();
      for (size_t i = 0; i < wakes; ++i) taskReady_.notify_one();
      hold.lock();
    }
  }
  taskFinished_.wait(hold, [this] { return !finished_.empty(); });
  size_t tag = finished_.front();
  finished_.pop_front();
  return tag;
}

void WorkerPool::work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    if (!stopping_ && waiting_.empty()) {
      ++sleeping_;
      taskReady_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
      --sleeping_;
    }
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
