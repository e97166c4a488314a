// The gate that keeps events away from the controller while the user is being asked.

#include "host/app/logic_gate.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/app/holding_confirmation.h"
#include "support/fake_confirmation.h"
#include "support/fake_scheduler.h"

namespace quorvel::host {
namespace {

// Two holds need two releases. The drain stops at c because c holds again, leaving d waiting until
// that hold is released.
TEST(LogicGate, HeldTasksWaitInOrderAndATaskThatHoldsAgainStopsTheRest) {
  LogicGate gate;
  std::string ran;
  gate.run([&] { ran += "a"; });
  EXPECT_EQ(ran, "a") << "an open gate runs at once";

  gate.hold();
  gate.hold();
  gate.run([&] { ran += "b"; });
  gate.run([&] {
    ran += "c";
    gate.hold();  // asks another question
  });
  gate.run([&] { ran += "d"; });
  gate.release();
  EXPECT_EQ(ran, "a") << "holds nest";
  gate.release();
  EXPECT_EQ(ran, "abc");
  EXPECT_TRUE(gate.held());

  // e queues behind d, and once the gate is open f runs at once.
  gate.run([&] { ran += "e"; });
  gate.release();
  EXPECT_EQ(ran, "abcde") << "the rest runs in arrival order";
  gate.run([&] { ran += "f"; });
  EXPECT_EQ(ran, "abcdef");
  gate.release();  // one release too many changes nothing
  EXPECT_FALSE(gate.held());
}

TEST(LogicGate, ATaskQueuedWhileDrainingRunsAfterTheOnesBeforeIt) {
  LogicGate gate;
  std::string ran;
  gate.hold();
  gate.run([&] {
    ran += "a";
    // A task queued during the drain goes behind b, which was already waiting.
    gate.run([&] { ran += "c"; });
  });
  gate.run([&] { ran += "b"; });
  gate.release();
  EXPECT_EQ(ran, "abc");
  EXPECT_EQ(gate.waiting(), 0u);
}

TEST(LogicGate, WaitingTasksRunFromTheLoopNotFromInsideTheRelease) {
  std::vector<std::function<void()>> loop;
  std::string ran;
  {
    // Given a poster, release hands the drain to the loop instead of running tasks inside the
    // release call.
    LogicGate gate([&](std::function<void()> task) { loop.push_back(std::move(task)); });
    gate.hold();
    gate.run([&] { ran += "a"; });
    gate.release();
    EXPECT_EQ(ran, "") << "the event that released the gate finishes first";
    // b joins the drain already posted, so one loop task runs both.
    gate.run([&] { ran += "b"; });
    ASSERT_EQ(loop.size(), 1u);
    loop.front()();
    EXPECT_EQ(ran, "ab");

    gate.hold();
    gate.run([&] { ran += "c"; });
    gate.release();
    ASSERT_EQ(loop.size(), 2u);
  }
  loop.back()();  // the gate is gone: nothing runs, nothing breaks
  EXPECT_EQ(ran, "ab");
}

TEST(LogicGate, AFailingTaskOrAnswerDoesNotStopTheRest) {
  LogicGate gate;
  std::string ran;
  gate.hold();
  // A throwing task is contained and the drain goes on; an open gate contains it the same way.
  gate.run([] { throw std::runtime_error("broken"); });
  gate.run([&] { ran += "after"; });
  gate.release();
  EXPECT_EQ(ran, "after");
  gate.run([] { throw std::runtime_error("broken"); });
  gate.run([&] { ran += ",open"; });
  EXPECT_EQ(ran, "after,open");

  testing::FakeScheduler scheduler;
  testing::FakeConfirmation asker(scheduler);
  // HoldingConfirmation holds the gate while the question is open.
  HoldingConfirmation questions(asker, gate);
  questions.ask("?", [](bool) { throw std::runtime_error("handler failed"); });
  EXPECT_TRUE(gate.held());
  // The handler's exception comes out of the answer call, yet the gate is released.
  EXPECT_THROW(asker.answerOldest(true), std::runtime_error);
  EXPECT_FALSE(gate.held()) << "the gate is released even so";
}

}  // namespace
}  // namespace quorvel::host
