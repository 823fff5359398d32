/*
 * Carries work from worker threads back to the main thread. A job pushed to the pool runs its body
 * and then completes its task core, which fires the hooks on that worker. A subscription's hook
 * only posts to the main queue, and the next pump delivers the result there. Handlers, hooks and
 * jobs are called with no internal mutex held, so they can call back into this code without
 * deadlocking.
 */
#include "platform/runtime/tasks.hpp"

#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

class MainQueue {
 public:
  void Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }
  // Swapping the whole batch out under the lock lets the work run unlocked, and anything it posts
  // lands in the fresh vector for the next pump.
  std::vector<std::function<void()>> TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<std::function<void()>> taken;
    taken.swap(pending_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

MainQueue& Queue() {
  static MainQueue queue;
  return queue;
}

class WorkerPool {
 public:
  static constexpr int kThreads = 2;

  WorkerPool() {
    // Built first so it outlives the pool: workers finishing at exit may still post.
    Queue();
    for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { Loop(); });
  }
  // Jobs already running are waited for by join, while queued ones are discarded, so their tasks
  // never complete. Setting the flag under the mutex keeps a worker from missing the wake-up
  // between testing the condition and going to sleep.
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Push(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Stopping is tested before taking a job, so shutdown wins over queued work.
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // An exception escaping here would terminate the process; RunOnWorker therefore catches what
      // the body throws, and Complete catches what hooks throw.
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

WorkerPool& Pool() {
  static WorkerPool pool;
  return pool;
}

}  // namespace

void MainThread::Post(std::function<void()> work) {
  // Empty functions are dropped here, since calling one in Pump would throw.
  if (work) Queue().Post(std::move(work));
}

void MainThread::Pump() {
  for (auto& work : Queue().TakeAll()) {
    try {
      work();
    } catch (...) {
      Logger::Warning("main-thread work threw: " + DescribeError(std::current_exception()));
    }
  }
}

std::string DescribeError(const std::exception_ptr& error) {
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

namespace detail {

// Shared by the subscription handle and the completion hook. Whoever clears the active flag first,
// Deliver or Dispose, takes the handlers, so at most one of them runs, once.
struct SubscriptionState {
  std::mutex mutex;
  bool active = true;
  std::function<void()> onDone;
  ErrorHandler onError;
};

class SubscriptionAccess {
 public:
  static Subscription Make(std::shared_ptr<SubscriptionState> state) {
    Subscription s;
    s.state_ = std::move(state);
    return s;
  }
};

namespace {
// Main-thread end of a subscription: runs the matching handler unless disposed first.
void Deliver(SubscriptionState& s, const std::exception_ptr& error) {
  std::function<void()> done;
  ErrorHandler fail;
  {
    // Claiming the delivery and moving the handlers out happen under one lock; they run after it
    // is released, so a handler may dispose its own subscription.
    std::lock_guard lock(s.mutex);
    if (!s.active) return;
    s.active = false;
    done = std::move(s.onDone);
    fail = std::move(s.onError);
  }
  if (!error) {
    if (done) done();
  } else if (fail) {
    fail(error);
  } else {
    Logger::Warning("task failed: " + DescribeError(error));
  }
}
}  // namespace

bool TaskCore::IsDone() const {
  std::lock_guard lock(mutex_);
  return done_;
}

std::exception_ptr TaskCore::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void TaskCore::OnComplete(Hook hook) {
  {
    std::lock_guard lock(mutex_);
    // While the completing thread is still running earlier hooks, queue behind them so hooks run in the
    // order they were added.
    if (!done_ || draining_) {
      hooks_.push_back(std::move(hook));
      return;
    }
  }
  hook(*this);
}

// Drains hooks in batches until the list is found empty under the lock. If hook A adds hook B
// while running, draining_ makes B queue up, and the next round runs it after the rest of A's
// batch. draining_ is cleared under the same lock as that last empty check, so no hook can be left
// behind.
void TaskCore::Complete(std::exception_ptr error) {
  std::vector<Hook> hooks;
  std::unique_lock lock(mutex_);
  if (done_) return;
  done_ = true;
  draining_ = true;
  error_ = std::move(error);
  while (!hooks_.empty()) {
    hooks.swap(hooks_);
    lock.unlock();
    // A throwing hook must not leave the others waiting behind it for good.
    for (auto& hook : hooks) {
      try {
        hook(*this);
      } catch (...) {
        Logger::Warning("task completion hook threw: " + DescribeError(std::current_exception()));
      }
    }
    hooks.clear();
    lock.lock();
  }
  draining_ = false;
}

// The body stores its value before Complete takes the core's mutex, so a thread that sees the task
// done also sees the value. The captured core keeps that storage alive while the body runs.
void RunOnWorker(std::shared_ptr<TaskCore> core, std::function<void()> body) {
  Pool().Push([core = std::move(core), body = std::move(body)] {
    std::exception_ptr error;
    try {
      body();
    } catch (...) {
      error = std::current_exception();
    }
    core->Complete(std::move(error));
  });
}

Subscription SubscribeOnMainThread(const std::shared_ptr<TaskCore>& core, std::function<void()> onDone,
                                   ErrorHandler onError) {
  if (!core) {
    Logger::Warning("subscribe ignored: the task handle is empty");
    return {};
  }
  auto state = std::make_shared<SubscriptionState>();
  state->onDone = std::move(onDone);
  state->onError = std::move(onError);
  core->OnComplete([state](TaskCore& done) {
    // Holding the core until delivery keeps the task's value alive for the handler, which reaches
    // it through a raw pointer. shared_from_this requires the core to be owned by a shared_ptr.
    MainThread::Post([state, keep = done.shared_from_this()] { Deliver(*state, keep->Error()); });
  });
  return SubscriptionAccess::Make(std::move(state));
}

// Each core reports into its own slot, and the last arrival picks the error. With three cores
// where index 2 fails first and index 0 later, left goes 3, 2, 1, 0 and the result carries the
// error of index 0.
std::shared_ptr<TaskState<void>> WhenAllCores(const std::vector<std::shared_ptr<TaskCore>>& cores) {
  auto all = std::make_shared<TaskState<void>>();
  struct Join {
    std::mutex mutex;
    size_t left = 0;
    std::vector<std::exception_ptr> errors;
  };
  auto join = std::make_shared<Join>();
  join->left = cores.size();
  join->errors.resize(cores.size());
  // With no cores the loop below adds no hook, so the result has to be completed here.
  if (cores.empty()) all->Complete(nullptr);
  for (size_t i = 0; i < cores.size(); ++i) {
    auto arrived = [join, all, i](TaskCore& done) {
      std::exception_ptr first;
      {
        std::lock_guard lock(join->mutex);
        join->errors[i] = done.Error();
        if (--join->left > 0) return;
        for (auto& e : join->errors)
          if (e) {
            first = e;
            break;
          }
      }
      // Completed after the join lock is released, because this runs the hooks waiting on the
      // combined task.
      all->Complete(first);
    };
    // An empty handle has nothing to wait for.
    if (cores[i]) {
      cores[i]->OnComplete(std::move(arrived));
    } else {
      // A stack core is enough: the callback only reads its error, before returning.
      TaskState<void> nothing;
      nothing.Complete(nullptr);
      arrived(nothing);
    }
  }
  return all;
}

}  // namespace detail

Subscription::Subscription(Subscription&& other) noexcept : state_(std::move(other.state_)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  // Without this check, self-assignment would dispose the subscription it is meant to keep.
  if (this != &other) {
    Dispose();
    state_ = std::move(other.state_);
  }
  return *this;
}

Subscription::~Subscription() {
  Dispose();
}

void Subscription::Dispose() {
  if (!state_) return;
  std::function<void()> done;
  ErrorHandler fail;
  {
    std::lock_guard lock(state_->mutex);
    state_->active = false;
    done = std::move(state_->onDone);
    fail = std::move(state_->onError);
  }
  state_.reset();
  // The handlers (and whatever they hold) are released here, outside the lock.
}

// Drops only this handle's share; the completion hook holds its own, so the handlers stay in place
// and still run.
void Subscription::Release() {
  state_.reset();
}

// Already false inside the handler itself, as Deliver clears the flag before calling it.
bool Subscription::IsActive() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->active;
}

Task<void> WhenAll(const std::vector<Task<void>>& tasks) {
  std::vector<std::shared_ptr<detail::TaskCore>> cores;
  cores.reserve(tasks.size());
  for (const auto& t : tasks) cores.push_back(t.State());
  return Task<void>(detail::WhenAllCores(cores));
}

}  // namespace wobble
