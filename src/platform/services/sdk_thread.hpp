#pragma once
// A thread of its own that runs posted work at due real times, as an outside SDK's threads do. The rewarded
// video providers raise their events from one, so the game meets events off the main thread for real.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wobble {

class SdkThread {
 public:
  explicit SdkThread(std::string name);
  // Work not yet run is dropped; work running is waited for.
  ~SdkThread();
  SdkThread(const SdkThread&) = delete;
  SdkThread& operator=(const SdkThread&) = delete;

  // Runs work on this thread delaySeconds of real time from now (0: as soon as it is free), in due order and,
  // for the same due time, in posting order. Thread-safe.
  void Post(std::function<void()> work, double delaySeconds = 0);
  // Blocks until nothing is queued or running (work posted meanwhile is waited for too). Not from this
  // thread.
  void WaitIdle();
  size_t Pending() const;
  bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
  const std::string& name() const { return name_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Job {
    Clock::time_point due;
    uint64_t order;
    std::function<void()> work;
  };
  void Loop();

  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<Job> jobs_;  // a heap on (due, order)
  uint64_t posted_ = 0;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace wobble
