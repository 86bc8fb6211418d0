// A fixed number of threads for the heavy part of a run that converts
// several files at once. The run's own thread hands tasks in and takes
// them back, finished, in the order they finish (running one itself when
// it has nothing else to do); tasks touch only what they are given. The pool is the run's
// one meeting point of threads: handing a task in and taking it back go through its lock,
// so whatever a task wrote is seen by the thread that takes it back.
#ifndef KESTRON_DRIVER_WORKER_POOL_H_
#define KESTRON_DRIVER_WORKER_POOL_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestron {

class WorkerPool {
 public:
  // `start` runs first on each worker.
  WorkerPool(int workers, std::function<void()> start);
  // Waits for the tasks handed in, then for the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs `task` on a worker; `tag` comes back with it. Unless `wake`, a
  // sleeping worker is left asleep (waking one costs more than a short
  // task): the task waits for a worker that is awake, at the latest until
  // takeFinished has to wait.
  void submit(size_t tag, std::function<void()> task, bool wake = true);
  // The tag of a finished task, waiting for one (with a worker woken for
  // each task still waiting, as far as there are sleeping ones), or
  // running one that no worker is free to take; call only while tasks are
  // handed in that were not taken back.
  size_t takeFinished();

 private:
  struct Task {
    size_t tag;
    std::function<void()> run;
  };
  void work();

  std::mutex lock_;
  std::condition_variable taskReady_;
  std::condition_variable taskFinished_;
  std::deque<Task> waiting_;
  std::deque<size_t> finished_;
  // Workers waiting for a task.
  int sleeping_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace kestron

#endif  // KESTRON_DRIVER_WORKER_POOL_H_
