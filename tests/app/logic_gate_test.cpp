// The gate that keeps events away from the controller while the user is being asked.

#include "host/app/logic_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::host {
namespace {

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
    gate.run([&] { ran += "c"; });
  });
  gate.run([&] { ran += "b"; });
  gate.release();
  EXPECT_EQ(ran, "abc");
  EXPECT_EQ(gate.waiting(), 0u);
}

}  // namespace
}  // namespace quorvel::host
