/*
 * Tests EventChannel, which calls the handlers registered under an event name in the order they
 * were registered. A registration can carry an owner, and one owner holds at most one registration
 * per event name. Each `on` returns a Remover, and calling it more than once has no further
 * effect. Emit works on the handler list as it stood when emit began. A handler's exception stops
 * the handlers after it and reaches the caller. Registrations move with the channel, and a Remover
 * can outlive its channel.
 */
#include "game/event_channel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::game {
namespace {

// Only handlers of the emitted name run, in registration order, and emitting a name that has no
// handlers does nothing.
TEST(EventChannel, CallsHandlersOfTheNameInRegistrationOrder) {
  EventChannel<int> channel;
  std::vector<std::string> calls;
  channel.on("change", [&](int value) { calls.push_back("a" + std::to_string(value)); });
  channel.on("other", [&](int) { calls.push_back("other"); });
  channel.on("change", [&](int value) { calls.push_back("b" + std::to_string(value)); });

  channel.emit("change", 7);
  channel.emit("nobody-listens", 1);

  EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
}

// With calls ending at 1, the second "tick" registration for the same owner was ignored and the
// first one kept. Calling the ignored registration's Remover still removes the owner's "tick"
// handler.
TEST(EventChannel, SameOwnerCountsOnceAndOneRemovalRemovesIt) {
  EventChannel<> channel;
  int calls = 0;
  int owner = 0;
  auto first = channel.on(
      "tick", [&](auto&) { ++calls; }, &owner);
  auto second = channel.on(
      "tick", [&](auto&) { calls += 100; }, &owner);
  channel.on(
      "tock", [&](auto&) { calls += 1000; }, &owner);  // another event: a distinct registration

  channel.emit("tick");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(channel.handlerCount("tick"), 1u);

  // After this removal, "tick" no longer runs, but the same owner's "tock" registration is
  // untouched.
  second();
  channel.emit("tick");
  EXPECT_EQ(calls, 1);
  first();  // removing again is harmless
  EXPECT_EQ(channel.handlerCount("tock"), 1u);
}

// During the first emit, the first handler removes "second" and adds "late", yet "second" runs and
// "late" does not. On the second emit, the list at its start is first and late.
TEST(EventChannel, EmitUsesTheHandlersRegisteredWhenItStarted) {
  EventChannel<> channel;
  std::vector<std::string> calls;
  EventChannel<>::Remover removeSecond;
  channel.on("e", [&](auto&) {
    calls.push_back("first");
    removeSecond();
    channel.on("e", [&](auto&) { calls.push_back("late"); });
  });
  removeSecond = channel.on("e", [&](auto&) { calls.push_back("second"); });

  channel.emit("e");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

  calls.clear();
  channel.emit("e");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(EventChannel, AFailingHandlerStopsTheRestAndReachesTheEmitter) {
  EventChannel<> channel;
  bool laterCalled = false;
  channel.on("e", [](auto&) { throw std::runtime_error("boom"); });
  channel.on("e", [&](auto&) { laterCalled = true; });

  EXPECT_THROW(channel.emit("e"), std::runtime_error);
  EXPECT_FALSE(laterCalled);
}

// The Remover is called here after the channel has been destroyed, and it must not fail.
TEST(EventChannel, RemoverOutlivesTheChannelAndRegistrationsMoveWithIt) {
  EventChannel<>::Remover remover;
  int calls = 0;
  {
    EventChannel<> original;
    remover = original.on("e", [&](auto&) { ++calls; });
    EventChannel<> moved(std::move(original));
    moved.emit("e");
    original.emit("e");  // the moved-from channel is empty but usable
    EXPECT_EQ(calls, 1);
    remover();
    moved.emit("e");
    EXPECT_EQ(calls, 1);
  }
  remover();
}

}  // namespace
}  // namespace quorvel::game
