// The fakes of the other ports: the timing promises the core depends on (answers never arrive inside
// the call that asked, nothing arrives after termination or cancellation).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_confirmation.h"
#include "support/fake_http_client.h"
#include "support/fake_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/scripted_engine.h"

namespace quorvel::testing {
namespace {

TEST(ScriptedEngine, RepliesArriveLaterInOrderAndNothingAfterTermination) {
  FakeScheduler scheduler;
  ScriptedEngineChannelFactory factory(scheduler);
  // The reply function maps each line sent to the lines the engine answers. Only "uci" gets an
  // answer.
  factory.setReplies([](std::string_view line) {
    return line == "uci" ? std::vector<std::string>{"id name Test", "uciok"} : std::vector<std::string>{};
  });
  std::vector<std::string> received;
  auto channel =
      factory.start({"node", "engine.js"}, {.onLine = [&](std::string line) { received.push_back(line); }});

  channel->send("uci");
  // Nothing arrives inside send(). The replies come in order only after runReady.
  EXPECT_TRUE(received.empty());
  scheduler.runReady();
  EXPECT_EQ(received, (std::vector<std::string>{"id name Test", "uciok"}));

  auto engine = factory.last();
  EXPECT_EQ(engine->arguments(), (std::vector<std::string>{"node", "engine.js"}));
  channel->send("isready");
  // Destroying the channel terminates the engine. The later readyok is not delivered, but both
  // lines sent are still recorded.
  channel.reset();
  engine->emit("readyok");
  EXPECT_TRUE(engine->terminated());
  EXPECT_EQ(engine->sent(), (std::vector<std::string>{"uci", "isready"}));
  EXPECT_EQ(received.size(), 2u);
}

TEST(ScriptedEngine, AFailedStartIsReportedLaterAndOnlyOnce) {
  FakeScheduler scheduler;
  ScriptedEngineChannelFactory factory(scheduler);
  // The failure is delivered only when the scheduler runs. The later fail() is not reported a
  // second time, and the send() after the failure records nothing.
  factory.failNextStart("missing");
  std::vector<std::string> failures;
  auto channel = factory.start({"absent"}, {.onFailure = [&](const engine::ChannelFailure& failure) {
                                 failures.push_back(failure.detail);
                               }});
  EXPECT_TRUE(failures.empty());

  scheduler.runReady();
  factory.last()->fail("again");
  channel->send("uci");

  EXPECT_EQ(failures, (std::vector<std::string>{"missing"}));
  EXPECT_TRUE(factory.last()->sent().empty());
}

TEST(FakeConfirmation, AnswersArePostedAndUnscriptedQuestionsWait) {
  FakeScheduler scheduler;
  FakeConfirmation confirmation(scheduler);
  // Only one answer is queued, so the first question is answered when the scheduler runs and the
  // second waits.
  confirmation.queueAnswers({false});
  std::vector<bool> answers;
  const auto collect = [&](bool answer) { answers.push_back(answer); };

  confirmation.ask("Prima?", collect);
  confirmation.ask("Seconda?", collect);
  EXPECT_TRUE(answers.empty());
  scheduler.runReady();
  EXPECT_EQ(answers, (std::vector<bool>{false}));

  // answerOldest answers the waiting question at once and returns false when no question is left.
  // Both questions stay recorded in the order they were asked.
  EXPECT_TRUE(confirmation.answerOldest(true));
  EXPECT_FALSE(confirmation.answerOldest(true));
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_EQ(confirmation.questions(), (std::vector<std::string>{"Prima?", "Seconda?"}));
}

TEST(FakeHttpClient, ACancelledRequestIsNeverAnswered) {
  FakeHttpClient http;
  int answers = 0;
  const auto id = http.get({.url = "https://example.org/a"}, [&](core::HttpOutcome) { ++answers; });
  // After cancel, respond() returns false and the callback never runs. The cancelled id is listed.
  http.cancel(id);

  EXPECT_FALSE(http.respond(id, 200, "late"));
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(http.cancelled(), (std::vector<core::HttpRequestId>{id}));
}

TEST(MemoryKeyValueStore, QuotaCountsKeysAndValuesAndAFailedWriteKeepsTheOldValue) {
  MemoryKeyValueStore store;
  store.setQuotaBytes(10);
  // The quota counts key bytes plus value bytes, so 1 + 10 = 11 is refused and the old value
  // stays.
  EXPECT_TRUE(store.write("k", "123456789"));  // 1 + 9 bytes: exactly the quota
  EXPECT_FALSE(store.write("k", "1234567890"));
  EXPECT_EQ(store.read("k"), "123456789");
  EXPECT_TRUE(store.write("k", "short"));

  // While the store is failing, reads return nullopt and writes fail, but the stored data
  // survives. writeCount counts only the two successful writes.
  store.setFailing(true);
  EXPECT_EQ(store.read("k"), std::nullopt);
  EXPECT_FALSE(store.write("k", "x"));
  store.setFailing(false);
  EXPECT_EQ(store.read("k"), "short");
  EXPECT_EQ(store.writeCount(), 2u);
}

}  // namespace
}  // namespace quorvel::testing
