#include "platform/services/sdk_thread.hpp"

#include <algorithm>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/tasks.hpp"

namespace wobble {
namespace {
// The earliest job on top of the heap.
bool Later(const auto& a, const auto& b) {
  return a.due != b.due ? a.due > b.due : a.order > b.order;
}
}  // namespace

SdkThread::SdkThread(std::string name) : name_(std::move(name)) {
  // Work here posts to the main thread: its queue is built first so that it outlives this thread, even when
  // this one is a static torn down at exit.
  MainThread::Post([] {});
  thread_ = std::thread([this] { Loop(); });
}

SdkThread::~SdkThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SdkThread::Post(std::function<void()> work, double delaySeconds) {
  if (!work) return;
  const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(std::max(0.0, delaySeconds)));
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back({due, posted_++, std::move(work)});
    std::push_heap(jobs_.begin(), jobs_.end(), Later<Job, Job>);
  }
  wake_.notify_all();
}

void SdkThread::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stopping_ || (jobs_.empty() && !running_); });
}

size_t SdkThread::Pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size() + (running_ ? 1 : 0);
}

void SdkThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) break;
    if (jobs_.empty()) {
      idle_.notify_all();
      wake_.wait(lock);
      continue;
    }
    // A copy: the wait reads the time again after waking, and a job posted meanwhile may have moved the heap.
    if (const Clock::time_point due = jobs_.front().due; Clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    std::pop_heap(jobs_.begin(), jobs_.end(), Later<Job, Job>);
    std::function<void()> work = std::move(jobs_.back().work);
    jobs_.pop_back();
    running_ = true;
    lock.unlock();
    try {
      work();
    } catch (...) {
      Logger::Warning(name_ + ": work threw: " + DescribeError(std::current_exception()));
    }
    work = nullptr;  // what it held goes before the thread counts as idle
    lock.lock();
    running_ = false;
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace wobble
