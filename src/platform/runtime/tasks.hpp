#pragma once
// The main-thread queue, a small worker pool, and tasks whose completion is observed on the main thread.
// Game logic is single-threaded: anything that happens elsewhere (worker work, SDK events) comes back
// through MainThread::Post and runs inside the frame's Pump.
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace wobble {

class MainThread {
 public:
  // Callable from any thread; the work runs in a later Pump, in posting order.
  static void Post(std::function<void()> work);
  // Runs everything posted before this call on the calling (main) thread. Work posted while pumping waits
  // for the next Pump. A throwing item is logged in one line and the others still run.
  static void Pump();
};

// A one-line description of a caught exception ("unknown error" for non-std ones).
std::string DescribeError(const std::exception_ptr& error);

namespace detail {
struct SubscriptionState;

// The untyped part of a task: completion, error and completion hooks. Typed values live in TaskState<T>.
class TaskCore : public std::enable_shared_from_this<TaskCore> {
 public:
  using Hook = std::function<void(TaskCore&)>;
  bool IsDone() const;
  std::exception_ptr Error() const;
  // Runs the hook on the completing thread, or at once on this thread when already complete; hooks run in
  // the order they were added.
  void OnComplete(Hook hook);
  // Marks the task complete (once); later calls are ignored.
  void Complete(std::exception_ptr error);

 private:
  mutable std::mutex mutex_;
  bool done_ = false;
  bool draining_ = false;
  std::exception_ptr error_;
  std::vector<Hook> hooks_;
};

template <typename T>
struct TaskState : TaskCore {
  std::optional<T> value;
};
template <>
struct TaskState<void> : TaskCore {};

// Queues the body on the worker pool; the core completes afterwards with the body's exception, if any.
void RunOnWorker(std::shared_ptr<TaskCore> core, std::function<void()> body);
class SubscriptionAccess;
}  // namespace detail

// Dispose() before the continuation has run cancels it (on the main thread that is a guarantee: it never
// runs); disposing later is a no-op. Destroying a handle disposes it; Release() lets the continuation run
// unwatched.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept;
  // Disposes the subscription held so far, then takes the other one.
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription();

  void Dispose();
  void Release();
  // True while the continuation is still waiting to run (false for an empty or released handle).
  bool IsActive() const;

 private:
  friend class detail::SubscriptionAccess;
  std::shared_ptr<detail::SubscriptionState> state_;
};

using ErrorHandler = std::function<void(std::exception_ptr)>;

namespace detail {
template <typename T>
struct DoneHandler {
  using type = std::function<void(const T&)>;
};
template <>
struct DoneHandler<void> {
  using type = std::function<void()>;
};

// Posts onDone (or onError, or a log line without one) to the main thread once the core completes.
Subscription SubscribeOnMainThread(const std::shared_ptr<TaskCore>& core, std::function<void()> onDone,
                                   ErrorHandler onError);
std::shared_ptr<TaskState<void>> WhenAllCores(const std::vector<std::shared_ptr<TaskCore>>& cores);
}  // namespace detail

// The task's completion, delivered on the main thread inside a later Pump (even when already complete).
template <typename T>
class MainThreadObservable {
 public:
  using DoneHandler = typename detail::DoneHandler<T>::type;
  explicit MainThreadObservable(std::shared_ptr<detail::TaskCore> core) : core_(std::move(core)) {}

  [[nodiscard]] Subscription Subscribe(DoneHandler onDone, ErrorHandler onError = {}) const {
    std::function<void()> done;
    if (onDone) {
      if constexpr (std::is_void_v<T>) {
        done = std::move(onDone);
      } else {
        // The posted continuation keeps the core alive while this runs.
        auto* state = static_cast<const detail::TaskState<T>*>(core_.get());
        done = [state, f = std::move(onDone)] { f(*state->value); };
      }
    }
    return detail::SubscribeOnMainThread(core_, std::move(done), std::move(onError));
  }

 private:
  std::shared_ptr<detail::TaskCore> core_;
};

// A handle to work running on the worker pool; copies share the same state.
template <typename T>
class Task {
 public:
  Task() = default;
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  explicit operator bool() const { return state_ != nullptr; }
  bool IsDone() const { return state_ && state_->IsDone(); }
  bool Failed() const { return state_ && state_->Error() != nullptr; }
  std::exception_ptr Error() const { return state_ ? state_->Error() : nullptr; }

  // The worker's value once done; rethrows the worker's exception. Throws std::logic_error before completion.
  decltype(auto) Result() const {
    if (!IsDone()) throw std::logic_error("task result read before completion");
    if (auto error = state_->Error()) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*state_->value);
  }

  MainThreadObservable<T> ObserveOnMainThread() const { return MainThreadObservable<T>(state_); }
  // The shared state, for combinators such as WhenAll.
  const std::shared_ptr<detail::TaskState<T>>& State() const { return state_; }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

class Tasks {
 public:
  // Runs fn on the worker pool (two threads, started on first use, joined at exit). Work still queued at exit
  // is dropped.
  template <typename F>
  static auto Run(F fn) -> Task<std::remove_cvref_t<std::invoke_result_t<F&>>> {
    using T = std::remove_cvref_t<std::invoke_result_t<F&>>;
    auto state = std::make_shared<detail::TaskState<T>>();
    // Shared so that move-only callables fit in a std::function.
    auto held = std::make_shared<F>(std::move(fn));
    std::function<void()> body;
    if constexpr (std::is_void_v<T>) {
      body = [held] { (*held)(); };
    } else {
      body = [held, raw = state.get()] { raw->value.emplace((*held)()); };
    }
    detail::RunOnWorker(state, std::move(body));
    return Task<T>(std::move(state));
  }
};

// Completes when every task has completed; fails with the first failure in argument order.
Task<void> WhenAll(const std::vector<Task<void>>& tasks);

template <typename... Ts>
Task<void> WhenAll(const Task<Ts>&... tasks) {
  std::vector<std::shared_ptr<detail::TaskCore>> cores{tasks.State()...};
  return Task<void>(detail::WhenAllCores(cores));
}

}  // namespace wobble
