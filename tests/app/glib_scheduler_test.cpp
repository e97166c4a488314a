// The core's scheduler on a real GLib main loop, and how it waits behind the gate.

#include "host/app/glib_scheduler.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorvel::host {
namespace {

// Runs the default main context until `done` holds or a second passed.
bool spinUntil(const std::function<bool()>& done) {
  // Iterates the default context without blocking until done holds or one second passes, then
  // checks done once more so the last iteration counts.
  const gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

void spinFor(int ms) {
  // Spins the loop for ms milliseconds so any timer that falls due gets its turn.
  const gint64 until = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
}

// The post runs before a timer due 30 ms later. Cancelling the same id twice, or an unknown id,
// does nothing.
TEST(GlibScheduler, RunsPostsAndTimersInDueOrderAndCancels) {
  LogicGate gate;
  GlibScheduler scheduler(gate);
  std::string ran;
  scheduler.setTimeout(30, [&] { ran += "late"; });
  const core::TimerId cancelled = scheduler.setTimeout(10, [&] { ran += "never"; });
  scheduler.post([&] { ran += "post,"; });
  scheduler.cancel(cancelled);
  scheduler.cancel(cancelled);
  scheduler.cancel(9999);
  ASSERT_TRUE(spinUntil([&] { return ran.ends_with("late"); }));
  EXPECT_EQ(ran, "post,late");
  // nowMs counts milliseconds from the epoch, not from the scheduler's start.
  EXPECT_GT(scheduler.nowMs(), 1'600'000'000'000);
}

TEST(GlibScheduler, TimersWaitBehindAHeldGateAndARepeatingOneWaitsOnce) {
  LogicGate gate;
  GlibScheduler scheduler(gate);
  int ticks = 0;
  std::string ran;
  gate.hold();
  // The gate is held before the timers exist, so every firing has to wait.
  const core::TimerId ticker = scheduler.setInterval(5, [&] { ++ticks; });
  scheduler.setTimeout(5, [&] { ran += "timeout"; });
  const core::TimerId dropped = scheduler.setTimeout(5, [&] { ran += "dropped"; });
  spinFor(60);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(ran, "");
  scheduler.cancel(dropped);  // cancelled while waiting at the gate: never runs
  gate.release();
  // Releasing runs the waiting work at once, since this gate has no loop to post to, and the
  // interval's missed ticks count once.
  EXPECT_EQ(ticks, 1) << "ticks missed while held collapse into one";
  EXPECT_EQ(ran, "timeout");
  ASSERT_TRUE(spinUntil([&] { return ticks >= 3; }));
  scheduler.cancel(ticker);
  const int stopped = ticks;
  spinFor(30);
  EXPECT_EQ(ticks, stopped);
}

TEST(GlibScheduler, ATimerMayCancelItselfAndDestroyingTheSchedulerCancelsTheRest) {
  LogicGate gate;
  int ticks = 0;
  {
    GlibScheduler scheduler(gate);
    core::TimerId self = 0;
    // The interval cancels itself from inside its own callback after one tick.
    self = scheduler.setInterval(2, [&] {
      ++ticks;
      scheduler.cancel(self);
    });
    scheduler.setTimeout(40, [&] { ticks += 100; });
    ASSERT_TRUE(spinUntil([&] { return ticks == 1; }));
  }
  // Leaving the block destroyed the scheduler, so the 40 ms timeout never adds 100.
  spinFor(60);
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace quorvel::host
