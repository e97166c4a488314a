// Protocol messages: what is refused before anything is looked at, what a call and an answer carry, and
// that outgoing messages always carry the key and never fail on odd text.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/bridge/protocol_message.h"

namespace quorvel::core {
namespace {

// Every message in these tests must carry this key to be accepted.
constexpr std::string_view kKey = "run-key-7f3a";

// The comparison is exact and case sensitive: a shorter, longer, changed or uppercased key fails,
// and so does an empty one.
TEST(BridgeProtocol, KeysMatchOnlyWhenEqualInFull) {
  EXPECT_TRUE(sameKey("run-key-7f3a", kKey));
  for (std::string_view other : {"", "run-key-7f3", "run-key-7f3a0", "run-key-7f3b", "RUN-KEY-7F3A"}) {
    EXPECT_FALSE(sameKey(other, kKey)) << other;
  }
  // Two empty keys do not match, so a session whose key is empty accepts no message.
  EXPECT_FALSE(sameKey("", "")) << "an empty expected key admits nobody";
}

TEST(BridgeProtocol, RefusesMalformedOrUnkeyedMessages) {
  struct Case {
    std::string text;
    bool repliable;  // the key matched and the id was readable
  };
  // The first group gives no reply id, since the text is unreadable, not an object, lacks the
  // right key, or has an id that is missing, negative, fractional, text or 2^53. A reply is
  // outgoing only, a missing t names no kind, and an answer's value must be a boolean. The last
  // three pass key and id 4, so their refusal can be replied to.
  const Case cases[] = {
      {"", false},
      {"{\"t\":\"call\"", false},
      {"[1,2]", false},
      {R"({"t":"call","id":1,"op":"flip"})", false},
      {R"({"k":"wrong","t":"call","id":1,"op":"flip"})", false},
      {R"({"k":"run-key-7f3","t":"call","id":1,"op":"flip"})", false},
      {R"({"k":7,"t":"call","id":1,"op":"flip"})", false},
      {R"({"k":"run-key-7f3a","t":"call","op":"flip"})", false},
      {R"({"k":"run-key-7f3a","t":"call","id":-1,"op":"flip"})", false},
      {R"({"k":"run-key-7f3a","t":"call","id":1.5,"op":"flip"})", false},
      {R"({"k":"run-key-7f3a","t":"call","id":"1","op":"flip"})", false},
      {R"({"k":"run-key-7f3a","t":"call","id":9007199254740992,"op":"flip"})", false},
      {R"({"k":"run-key-7f3a","t":"reply","id":1,"value":true})", false},
      {R"({"k":"run-key-7f3a","id":1,"op":"flip"})", false},
      {R"({"k":"run-key-7f3a","t":"answer","id":1,"value":"yes"})", false},
      {R"({"k":"run-key-7f3a","t":"call","id":4,"op":""})", true},
      {R"({"k":"run-key-7f3a","t":"call","id":4,"op":3})", true},
      {R"({"k":"run-key-7f3a","t":"call","id":4,"op":"flip","args":[1]})", true},
  };
  for (const Case& c : cases) {
    const IncomingMessage message = parseIncoming(c.text, kKey);
    const auto* refused = std::get_if<RefusedMessage>(&message);
    ASSERT_NE(refused, nullptr) << c.text;
    EXPECT_FALSE(refused->reason.empty());
    // Only messages with a matching key and a readable id carry replyId, which here is always 4.
    EXPECT_EQ(refused->replyId.has_value(), c.repliable) << c.text;
    if (c.repliable) EXPECT_EQ(*refused->replyId, 4);
  }
}

TEST(BridgeProtocol, ReadsCallsAndAnswers) {
  IncomingMessage message =
      parseIncoming(R"({"k":"run-key-7f3a","t":"call","id":12,"op":"userMove","args":{"from":"e2"}})", kKey);
  auto* call = std::get_if<CallMessage>(&message);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->id, 12);
  EXPECT_EQ(call->op, "userMove");
  // The arguments reach the call as the same JSON object that was sent.
  EXPECT_EQ(call->args, (StoredJson{{"from", "e2"}}));

  // Missing and null args both become an empty object, so commands can read arguments without a
  // null check.
  for (std::string_view noArgs : {R"({"k":"run-key-7f3a","t":"call","id":0,"op":"flip"})",
                                  R"({"k":"run-key-7f3a","t":"call","id":0,"op":"flip","args":null})"}) {
    message = parseIncoming(noArgs, kKey);
    ASSERT_TRUE(std::holds_alternative<CallMessage>(message)) << noArgs;
    EXPECT_EQ(std::get<CallMessage>(message).args, StoredJson::object());
  }

  message = parseIncoming(R"({"k":"run-key-7f3a","t":"answer","id":3,"value":false})", kKey);
  auto* answer = std::get_if<AnswerMessage>(&message);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->id, 3);
  EXPECT_FALSE(answer->value);
}

// Copying or writing a value recurses per level, so deep nesting is refused before parsing.
TEST(BridgeProtocol, DeeplyNestedArgumentsAreRefusedUnread) {
  // The arguments become {"x": ...} with depth opening brackets followed by as many closing ones.
  auto nested = [](std::size_t depth) {
    std::string text = R"({"k":"run-key-7f3a","t":"call","id":1,"op":"flip","args":{"x":)";
    return text + std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  EXPECT_TRUE(std::holds_alternative<CallMessage>(parseIncoming(nested(10), kKey)));
  // Ten levels are read, while 200,000 are refused before any parsing.
  EXPECT_TRUE(std::holds_alternative<RefusedMessage>(parseIncoming(nested(200'000), kKey)));
  std::string unbalanced = nested(10);
  // Dropping the last '}' leaves the outer object unclosed, which is refused even at a shallow
  // depth.
  unbalanced.pop_back();
  EXPECT_TRUE(std::holds_alternative<RefusedMessage>(parseIncoming(unbalanced, kKey)));
}

TEST(BridgeProtocol, OutgoingMessagesCarryTheKeyAndSurviveInvalidText) {
  // Each formatted message is parsed back and compared whole, so no field is missing and none is
  // extra.
  const StoredJson reply = StoredJson::parse(formatReply(kKey, 5, StoredJson{{"url", "x"}}));
  EXPECT_EQ(reply, (StoredJson{{"k", kKey}, {"t", "reply"}, {"id", 5}, {"value", {{"url", "x"}}}}));
  const StoredJson error = StoredJson::parse(formatErrorReply(kKey, 6, "unknown operation: x"));
  EXPECT_EQ(error, (StoredJson{{"k", kKey}, {"t", "reply"}, {"id", 6}, {"error", "unknown operation: x"}}));
  const StoredJson confirm = StoredJson::parse(formatConfirm(kKey, 2, "Eliminare?"));
  EXPECT_EQ(confirm, (StoredJson{{"k", kKey}, {"t", "confirm"}, {"id", 2}, {"text", "Eliminare?"}}));

  // 0xFF is not valid UTF-8; formatEvent swaps it for U+FFFD (EF BF BD) instead of failing, and
  // keeps the rest of the text.
  const std::string event = formatEvent(kKey, "toast", StoredJson{{"text", std::string("bad \xff byte")}});
  const StoredJson parsed = StoredJson::parse(event);
  EXPECT_EQ(parsed["k"], kKey);
  EXPECT_EQ(parsed["name"], "toast");
  EXPECT_EQ(parsed["state"]["text"], "bad \xEF\xBF\xBD byte");
}

}  // namespace
}  // namespace quorvel::core
