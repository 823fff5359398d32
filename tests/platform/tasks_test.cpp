/*
 * Exercises the hand-over between worker threads and the main thread: work given to Tasks::Run
 * finishes on a worker, and its continuation reaches the subscriber through the queue that
 * MainThread::Pump drains. A Gate holds a worker where the order of completion matters. Tests then
 * wait either with pumping, to let a delivery arrive, or without it, to see a finished task whose
 * delivery is still queued. The queue and the Logger capture outlive a single test, so the fixture
 * resets both first. A parameterised test takes a subscription's handle through its possible fates
 * and counts the callbacks that still run.
 */
#include "platform/runtime/tasks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

using namespace std::chrono_literals;

// A bounded wait: pumps the main queue until the condition holds or a generous deadline passes.
template <typename Pred>
bool PumpUntil(Pred done) {
  // The condition is tried before the first pump, so one that already holds returns true with the
  // queue untouched. The deadline is looked at only between pumps: a callback that blocks inside
  // Pump holds the wait past its 10 seconds.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MainThread::Pump();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Waits without pumping, so nothing posted to the main thread can run meanwhile.
template <typename Pred>
bool WaitWithoutPump(Pred done) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A worker blocks on this until the test opens it, which makes completion order deterministic.
struct Gate {
  std::promise<void> promise;
  // Must stay declared after promise, since members are initialised in that order and this one is
  // taken from it. The shared form lets several threads wait on one gate.
  std::shared_future<void> future = promise.get_future().share();
  // Call once per gate: a second set_value throws std::future_error. Opening before the worker
  // arrives is fine, as its Wait then returns at once.
  void Open() { promise.set_value(); }
  void Wait() const { future.wait(); }
};

class MainThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThread::Pump();  // start from an empty queue
    Logger::SetEcho(false);
    Logger::ClearCapture();
  }
  // The echo setting is not tied to the fixture object, so it has to be put back by hand; gtest
  // runs this even after a failed ASSERT in the test body.
  void TearDown() override { Logger::SetEcho(true); }
};

TEST_F(MainThreadTest, PostedWorkRunsOnlyInPumpInOrderAndOnThePumpingThread) {
  std::vector<int> order;
  std::thread::id ranOn;
  std::thread poster([&] {
    MainThread::Post([&] { order.push_back(1); });
    MainThread::Post([&] {
      order.push_back(2);
      ranOn = std::this_thread::get_id();
    });
  });
  // After the join both items are queued, so an empty order shows that Post ran neither of them
  // itself. The join also orders the poster's work before the plain reads below.
  poster.join();
  EXPECT_TRUE(order.empty());
  MainThread::Pump();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(MainThreadTest, WorkPostedWhilePumpingWaitsForTheNextPump) {
  int inner = 0;
  // A Pump runs only what was queued when it began: the first runs the outer item, which queues
  // the inner one, and the second brings inner to 1. Work that keeps posting itself therefore
  // cannot trap a Pump.
  MainThread::Post([&] { MainThread::Post([&] { ++inner; }); });
  MainThread::Pump();
  EXPECT_EQ(inner, 0);
  MainThread::Pump();
  EXPECT_EQ(inner, 1);
}

TEST_F(MainThreadTest, ThrowingWorkIsLoggedAndTheRestStillRuns) {
  bool after = false;
  // Posted first on purpose: the flag set by the second item shows that Pump went on after the
  // exception.
  MainThread::Post([] { throw std::runtime_error("bad frame work"); });
  MainThread::Post([&] { after = true; });
  MainThread::Pump();
  EXPECT_TRUE(after);
  EXPECT_TRUE(Logger::CapturedContains("bad frame work"));
}

class TasksTest : public MainThreadTest {};

TEST_F(TasksTest, WorkRunsOnAWorkerAndTheContinuationOnlyInsidePump) {
  const auto mainId = std::this_thread::get_id();
  std::atomic<bool> workerWasOther{false};
  auto task = Tasks::Run([&] {
    workerWasOther = std::this_thread::get_id() != mainId;
    return 10;
  });

  bool pumping = false;
  int seen = 0;
  bool onMain = false;
  bool insidePump = false;
  Subscription sub = task.ObserveOnMainThread().Subscribe([&](const int& v) {
    seen = v;
    onMain = std::this_thread::get_id() == mainId;
    insidePump = pumping;
  });

  // Not pumping keeps the delivery queued, so the task can be finished with its result readable
  // while seen is still 0 and the handle still active.
  ASSERT_TRUE(WaitWithoutPump([&] { return task.IsDone(); }));
  EXPECT_TRUE(workerWasOther);
  EXPECT_EQ(task.Result(), 10);
  EXPECT_EQ(seen, 0) << "the continuation ran outside Pump";
  EXPECT_TRUE(sub.IsActive());

  // The predicate runs before PumpUntil's own pump, so a delivery already queued runs inside this
  // flagged Pump and finds pumping true.
  ASSERT_TRUE(PumpUntil([&] {
    pumping = true;
    MainThread::Pump();
    pumping = false;
    return seen != 0;
  }));
  EXPECT_EQ(seen, 10);
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(insidePump);
  // A subscription delivers once and then becomes inactive by itself.
  EXPECT_FALSE(sub.IsActive());
}

TEST_F(TasksTest, SubscribingToAFinishedTaskStillDeliversInALaterPump) {
  auto task = Tasks::Run([] { return std::string("ready"); });
  ASSERT_TRUE(WaitWithoutPump([&] { return task.IsDone(); }));
  std::string got;
  Subscription sub = task.ObserveOnMainThread().Subscribe([&](const std::string& v) { got = v; });
  EXPECT_TRUE(got.empty());
  MainThread::Pump();
  EXPECT_EQ(got, "ready");
}

TEST_F(TasksTest, MoveOnlyResultsAndCallablesWork) {
  auto owned = std::make_unique<int>(7);
  // The lambda is mutable because moving out of p needs a non-const capture, and the std::move is
  // required because a capture is not a local that return would move implicitly.
  auto task = Tasks::Run([p = std::move(owned)]() mutable { return std::move(p); });
  int seen = 0;
  Subscription sub =
      task.ObserveOnMainThread().Subscribe([&](const std::unique_ptr<int>& v) { seen = v ? *v : -1; });
  ASSERT_TRUE(PumpUntil([&] { return seen != 0; }));
  EXPECT_EQ(seen, 7);
  // The subscriber got a const reference, so the pointer still belongs to the task and can be read
  // again.
  EXPECT_EQ(*task.Result(), 7);
}

TEST_F(TasksTest, ResultBeforeCompletionThrows) {
  Gate gate;
  auto task = Tasks::Run([&gate] { gate.Wait(); });
  EXPECT_FALSE(task.IsDone());
  // Result must throw here and not block: the gate opens only on the next line, so a blocking call
  // would hang the test.
  EXPECT_THROW(task.Result(), std::logic_error);
  gate.Open();
  ASSERT_TRUE(WaitWithoutPump([&] { return task.IsDone(); }));
  EXPECT_NO_THROW(task.Result());
}

TEST_F(TasksTest, WorkerExceptionGoesToOnErrorAndNotToOnDone) {
  // The explicit int is needed because a body that only throws would deduce void, and the callback
  // below takes a value.
  auto task = Tasks::Run([]() -> int { throw std::runtime_error("worker broke"); });
  bool done = false;
  std::string error;
  Subscription sub = task.ObserveOnMainThread().Subscribe(
      [&](const int&) { done = true; }, [&](std::exception_ptr e) { error = DescribeError(e); });
  ASSERT_TRUE(PumpUntil([&] { return !error.empty(); }));
  EXPECT_EQ(error, "worker broke");
  EXPECT_FALSE(done);
  EXPECT_TRUE(task.Failed());
  EXPECT_THROW(task.Result(), std::runtime_error);
}

TEST_F(TasksTest, WorkerExceptionWithoutOnErrorIsLoggedOnce) {
  auto task = Tasks::Run([] { throw std::runtime_error("nobody listens"); });
  bool done = false;
  Subscription sub = task.ObserveOnMainThread().Subscribe([&] { done = true; });
  // Neither callback can signal a failure here, so the wait relies on the handle going inactive,
  // which happens on failure too.
  ASSERT_TRUE(PumpUntil([&] { return !sub.IsActive(); }));
  EXPECT_FALSE(done);
  int lines = 0;
  for (const auto& line : Logger::Captured())
    if (line.find("nobody listens") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(TasksTest, WhenAllWaitsForEveryTask) {
  Gate first, second;
  auto a = Tasks::Run([&first] {
    first.Wait();
    return 1;
  });
  auto b = Tasks::Run([&second] { second.Wait(); });
  auto all = WhenAll(a, b);
  bool done = false;
  Subscription sub = all.ObserveOnMainThread().Subscribe([&] { done = true; });

  first.Open();
  ASSERT_TRUE(PumpUntil([&] { return a.IsDone(); }));
  // Extra pumps give a premature completion the chance to show. The second task is still held by
  // its gate, so the checks below do not depend on timing.
  for (int i = 0; i < 5; ++i) MainThread::Pump();
  EXPECT_FALSE(all.IsDone());
  EXPECT_FALSE(done);

  second.Open();
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_TRUE(b.IsDone());
  EXPECT_FALSE(all.Failed());
}

TEST_F(TasksTest, WhenAllOfAVectorCompletesAfterAllAndAnEmptyOneAtOnce) {
  std::atomic<int> finished{0};
  std::vector<Task<void>> tasks;
  for (int i = 0; i < 4; ++i) tasks.push_back(Tasks::Run([&finished] { ++finished; }));
  int seenFinished = -1;
  // The start value of -1 lets any delivery end the wait, so one that came after only two tasks
  // would show as 2 and fail the check for 4. The combined task is a temporary here, and its
  // delivery still arrives.
  Subscription sub = WhenAll(tasks).ObserveOnMainThread().Subscribe([&] { seenFinished = finished; });
  ASSERT_TRUE(PumpUntil([&] { return seenFinished >= 0; }));
  EXPECT_EQ(seenFinished, 4);

  auto none = WhenAll(std::vector<Task<void>>{});
  EXPECT_TRUE(none.IsDone());
  EXPECT_FALSE(none.Failed());
}

TEST_F(TasksTest, WhenAllFailsWithTheFirstFailureInArgumentOrder) {
  Gate gate;
  auto fine = Tasks::Run([] { return 1; });
  auto late = Tasks::Run([&gate] {
    gate.Wait();
    throw std::runtime_error("first in order");
  });
  auto early = Tasks::Run([]() -> int { throw std::runtime_error("second in order"); });
  // Time order is made the reverse of argument order: early has failed before late is let go, yet
  // the error of late must win because it is passed first.
  ASSERT_TRUE(WaitWithoutPump([&] { return early.IsDone(); }));
  gate.Open();
  auto all = WhenAll(fine, late, early);
  std::string error;
  Subscription sub =
      all.ObserveOnMainThread().Subscribe([] {}, [&](std::exception_ptr e) { error = DescribeError(e); });
  ASSERT_TRUE(PumpUntil([&] { return !error.empty(); }));
  EXPECT_EQ(error, "first in order");
}

// A watcher added while the worker is still handing out completion must not overtake the earlier ones:
// deliveries are posted in subscription order even in that window.
TEST_F(TasksTest, AWatcherAddedWhileCompletionIsHandedOutRunsAfterTheEarlierOnes) {
  Gate work;
  Gate firstHookMayFinish;
  std::atomic<bool> firstHookStarted{false};
  auto task = Tasks::Run([&work] {
    work.Wait();
    return 1;
  });
  // Hooks added through State() do not go through the main queue, so record may be called from
  // different threads.
  std::mutex orderMutex;
  std::vector<int> order;
  auto record = [&](int n) {
    std::lock_guard lock(orderMutex);
    order.push_back(n);
  };
  task.State()->OnComplete([&](detail::TaskCore&) {
    firstHookStarted = true;
    firstHookMayFinish.Wait();
    record(1);
  });
  work.Open();
  ASSERT_TRUE(WaitWithoutPump([&] { return firstHookStarted.load(); }));
  // The worker is still inside the first hook here. If a finished task simply ran a new hook on
  // the spot, the order would come out as 2, 1.
  task.State()->OnComplete([&](detail::TaskCore&) { record(2); });
  firstHookMayFinish.Open();
  ASSERT_TRUE(WaitWithoutPump([&] {
    std::lock_guard lock(orderMutex);
    return order.size() == 2;
  }));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// What happens to a subscription's handle before the task completes, and whether its callback runs.
struct HandleCase {
  const char* name;
  // A plain function pointer, so the cases can only be lambdas without captures; all they work on
  // comes in as arguments.
  void (*act)(std::optional<Subscription>& slot, const Task<int>& task, int& newerRuns);
  bool callbackRuns;
  int newerRuns;
};

class SubscriptionLifetimeTest : public MainThreadTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(SubscriptionLifetimeTest, CallbackRunsOnlyWhileTheHandleStillWatches) {
  Gate gate;
  auto task = Tasks::Run([&gate] {
    gate.Wait();
    return 5;
  });
  int runs = 0;
  int newerRuns = 0;
  std::optional<Subscription> slot = task.ObserveOnMainThread().Subscribe([&](const int&) { ++runs; });
  // The worker is still held, so the handle's fate is settled before any delivery can be posted.
  GetParam().act(slot, task, newerRuns);
  gate.Open();
  // Deliveries run in subscription order, so once this last watcher has run every earlier one has been
  // pumped.
  bool marker = false;
  Subscription last = task.ObserveOnMainThread().Subscribe([&](const int&) { marker = true; });
  ASSERT_TRUE(PumpUntil([&] { return marker; }));
  EXPECT_EQ(runs, GetParam().callbackRuns ? 1 : 0);
  EXPECT_EQ(newerRuns, GetParam().newerRuns);
}

// The names become part of the test names, where gtest takes only letters, digits and underscores,
// and they must be unique. In the replaced case the older callback runs 0 times and the newer one
// once.
INSTANTIATE_TEST_SUITE_P(
    Handles, SubscriptionLifetimeTest,
    ::testing::Values(
        HandleCase{"kept", [](std::optional<Subscription>&, const Task<int>&, int&) {}, true, 0},
        HandleCase{"disposed", [](std::optional<Subscription>& s, const Task<int>&, int&) { s->Dispose(); },
                   false, 0},
        HandleCase{"disposed_twice",
                   [](std::optional<Subscription>& s, const Task<int>&, int&) {
                     s->Dispose();
                     s->Dispose();
                   },
                   false, 0},
        HandleCase{"destroyed", [](std::optional<Subscription>& s, const Task<int>&, int&) { s.reset(); },
                   false, 0},
        HandleCase{"released", [](std::optional<Subscription>& s, const Task<int>&, int&) { s->Release(); },
                   true, 0},
        HandleCase{
            "moved_then_destroyed",
            [](std::optional<Subscription>& s, const Task<int>&, int&) { Subscription gone = std::move(*s); },
            false, 0},
        // A newer deferral into the same slot cancels the older one that has not run yet.
        HandleCase{"replaced_in_slot",
                   [](std::optional<Subscription>& s, const Task<int>& t, int& newer) {
                     *s = t.ObserveOnMainThread().Subscribe([&newer](const int&) { ++newer; });
                   },
                   false, 1}),
    [](const ::testing::TestParamInfo<HandleCase>& info) { return std::string(info.param.name); });

TEST_F(TasksTest, DisposingInsideAnotherContinuationCancelsAPendingOne) {
  auto task = Tasks::Run([] { return 1; });
  ASSERT_TRUE(WaitWithoutPump([&] { return task.IsDone(); }));
  int second = 0;
  // Declared before a, whose callback captures it by reference; it is filled in before the Pump
  // that runs that callback.
  Subscription b;
  // Both are posted for the same Pump; the first one disposes the second before it runs.
  Subscription a = task.ObserveOnMainThread().Subscribe([&](const int&) { b.Dispose(); });
  b = task.ObserveOnMainThread().Subscribe([&](const int&) { ++second; });
  MainThread::Pump();
  // The second Pump shows that the disposed delivery was dropped and not merely put off.
  MainThread::Pump();
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(a.IsActive());
}

}  // namespace
}  // namespace wobble
