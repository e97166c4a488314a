#pragma once
// A controller wired as a page would see it: its sounds go to a LatestSound, its questions to the page,
// and a bridge session records every message it sends.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "core/bridge/bridge_session.h"

namespace quorvel::core {

class BridgeTest : public ControllerTest {
 protected:
  static constexpr std::string_view kKey = "k-1";

  AppController& startBridge(CollaboratorSeams seams = {}) {
    session.reset();
    build(
        ControllerPorts{
            storage, scheduler, questions, latestSound, random, page, context(), {}, {}, fileSaver},
        {}, seams);
    session = std::make_unique<BridgeSession>(
        BridgeSessionPorts{*core, latestSound, &questions, std::string(kKey),
                           [this](std::string message) { sent.push_back(StoredJson::parse(message)); }});
    // The page has said hello: events reach it from now on.
    session->connect();
    sent.clear();
    return *controller;
  }
  void TearDown() override { session.reset(); }

  // Sends a call and returns the messages it caused.
  std::vector<StoredJson> call(std::string_view op, const StoredJson& args = StoredJson::object()) {
    sent.clear();
    session->receive(
        StoredJson{{"k", kKey}, {"t", "call"}, {"id", ++lastId}, {"op", op}, {"args", args}}.dump());
    return sent;
  }
  std::vector<StoredJson> answer(std::int64_t id, bool value) {
    sent.clear();
    session->receive(StoredJson{{"k", kKey}, {"t", "answer"}, {"id", id}, {"value", value}}.dump());
    return sent;
  }

  static std::vector<StoredJson> ofKind(const std::vector<StoredJson>& messages, std::string_view kind) {
    std::vector<StoredJson> found;
    for (const StoredJson& message : messages) {
      if (message.value("t", "") == kind) found.push_back(message);
    }
    return found;
  }
  static std::optional<StoredJson> event(const std::vector<StoredJson>& messages, std::string_view name) {
    for (const StoredJson& message : messages) {
      if (message.value("t", "") == "event" && message.value("name", "") == name) return message["state"];
    }
    return std::nullopt;
  }
  // The one reply among the messages (a failure when there is not exactly one).
  static StoredJson reply(const std::vector<StoredJson>& messages) {
    const std::vector<StoredJson> replies = ofKind(messages, "reply");
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? StoredJson() : replies.front();
  }

  LatestSound latestSound;
  // Where exported files go; null, as in serve mode, hands them back in the reply.
  FileSaver* fileSaver = nullptr;
  std::vector<StoredJson> sent;
  PageQuestions questions{std::string(kKey),
                          [this](std::string message) { sent.push_back(StoredJson::parse(message)); }};
  std::unique_ptr<BridgeSession> session;
  std::int64_t lastId = 0;
};

}  // namespace quorvel::core
