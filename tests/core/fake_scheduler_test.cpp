/*
 * Checks the virtual-time scheduler that the controller tests run on. Nothing runs until advance
 * is called. Due tasks run in order of due time, ties run in scheduling order, and posted or
 * negative-delay work counts as due at once. Work scheduled by a task runs in the same advance if
 * it falls due within it. Intervals repeat until cancelled, even from their own task, and a cancel
 * reaches a timer due in the same step. TaskRun pairs a task's name with the monotonic time it
 * ran, so each test compares exact schedules.
 */
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::testing {
namespace {

struct TaskRun {
  std::string name;
  std::int64_t atMs;
  bool operator==(const TaskRun&) const = default;
};

class FakeSchedulerTest : public ::testing::Test {
 protected:
  // The name is captured by copy, so each returned task keeps its own label.
  std::function<void()> record(std::string name) {
    return [this, name] { runs.push_back({name, scheduler.monotonicMs()}); };
  }

  FakeScheduler scheduler;
  std::vector<TaskRun> runs;
};

TEST_F(FakeSchedulerTest, RunsInDueOrderWithTiesInSchedulingOrderOnlyWhenAdvanced) {
  scheduler.setTimeout(50, record("late"));
  scheduler.setTimeout(0, record("zero"));
  scheduler.post(record("posted"));
  scheduler.setTimeout(20, record("tie-first"));
  scheduler.setTimeout(20, record("tie-second"));
  // A negative delay is treated like zero, and it keeps its place among the tasks due at time 0.
  scheduler.setTimeout(-5, record("negative"));
  EXPECT_TRUE(runs.empty());

  scheduler.advance(49);

  // The posted task runs between the two zero-delay timeouts, in the order it was scheduled.
  EXPECT_EQ(runs, (std::vector<TaskRun>{
                      {"zero", 0}, {"posted", 0}, {"negative", 0}, {"tie-first", 20}, {"tie-second", 20}}));
  EXPECT_EQ(scheduler.monotonicMs(), 49);
  scheduler.advance(1);
  EXPECT_EQ(runs.back(), (TaskRun{"late", 50}));
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(FakeSchedulerTest, WorkScheduledByATaskRunsInTheSameStepWhenItFallsDue) {
  scheduler.setTimeout(10, [&] {
    record("first")();
    scheduler.post(record("posted-by-first"));
    // Scheduled at time 10, these fall due at 25, inside the advance to 30, and at 110, beyond it.
    scheduler.setTimeout(15, record("inside-step"));
    scheduler.setTimeout(100, record("beyond-step"));
  });

  scheduler.advance(30);
  EXPECT_EQ(runs, (std::vector<TaskRun>{{"first", 10}, {"posted-by-first", 10}, {"inside-step", 25}}));

  // 30 + 80 reaches 110, the nested timer's due time.
  scheduler.advance(80);
  EXPECT_EQ(runs.back(), (TaskRun{"beyond-step", 110}));
}

TEST_F(FakeSchedulerTest, IntervalsRepeatUntilCancelledEvenFromTheirOwnTask) {
  int ticks = 0;
  core::TimerId ticker = 0;
  // ticker is captured by reference and assigned before any tick, so the third tick cancels the
  // right timer.
  ticker = scheduler.setInterval(100, [&] {
    record("tick")();
    if (++ticks == 3) scheduler.cancel(ticker);
  });

  scheduler.advance(1000);

  EXPECT_EQ(runs, (std::vector<TaskRun>{{"tick", 100}, {"tick", 200}, {"tick", 300}}));
  EXPECT_FALSE(scheduler.isPending(ticker));
}

TEST_F(FakeSchedulerTest, ATaskCanCancelAnotherTimerDueInTheSameStep) {
  core::TimerId victim = 0;
  // This timer was scheduled first, so it runs first among the ties at 10 and cancels the other
  // before that one runs.
  scheduler.setTimeout(10, [&] { scheduler.cancel(victim); });
  victim = scheduler.setTimeout(10, record("cancelled"));
  scheduler.cancel(12345);  // unknown ids are ignored

  scheduler.advance(20);

  EXPECT_TRUE(runs.empty());
}

TEST_F(FakeSchedulerTest, ClocksFollowVirtualTime) {
  // The argument starts the wall clock. The monotonic clock still starts at 0.
  FakeScheduler fromEpoch(1'000'000);
  fromEpoch.advance(250);
  fromEpoch.runReady();
  EXPECT_EQ(fromEpoch.nowMs(), 1'000'250);
  EXPECT_EQ(fromEpoch.monotonicMs(), 250);
}

}  // namespace
}  // namespace quorvel::testing
