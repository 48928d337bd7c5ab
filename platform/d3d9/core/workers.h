// Worker threads of the device: a fixed pool that runs the jobs of one call in parallel
// (the calling thread takes jobs too) and returns when all are done. With one thread the
// jobs simply run in order on the caller.
//
// Size: LUMAVEIL_THREADS=N when set (1..64), otherwise one per CPU of the process's
// original affinity mask (GetProcessAffinityMask, which keeps reporting it after the
// application pinned its own thread). Each worker is pinned to one CPU of that mask.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace lumaveil::d3d9::core {

class WorkerPool {
 public:
  using JobFn = void (*)(void* context, int job, int worker);

  // cpus: the CPUs to pin workers to; `threads` counts the caller.
  WorkerPool(int threads, const std::vector<int>& cpus);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threads() const { return int(workers_.size()) + 1; }
  // Runs fn(context, job, worker) for job in [0, jobs); worker is in [0, threads()).
  void Run(int jobs, JobFn fn, void* context);

  // The thread count the device uses (see the file comment) and the CPUs to pin to.
  static int ConfiguredThreads(std::vector<int>* cpus);

 private:
  void WorkerLoop(int worker);
  void TakeJobs(int worker);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  uint64_t generation_ = 0;
  bool stop_ = false;
  JobFn fn_ = nullptr;
  void* context_ = nullptr;
  int jobs_ = 0;
  std::atomic<int> next_{0};
  int finished_ = 0;  // workers done with the current generation (under mutex_)
};

}  // namespace lumaveil::d3d9::core
