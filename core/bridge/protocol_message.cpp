/*
 * Parses and formats the JSON messages between the page and the core. parseIncoming checks size,
 * nesting, the JSON itself and the key, then dispatches on "t" to build a hello, call or answer
 * message; refusals carry a reason. The format functions build each outgoing kind on withKey, so
 * every message carries "k" and "t", and all are dumped through dumpMessage.
 */
#include "core/bridge/protocol_message.h"

#include <utility>

namespace quorvel::core {
namespace {

const StoredJson* member(const StoredJson& object, const char* name) {
  auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::int64_t> messageId(const StoredJson* value) {
  if (value == nullptr) return std::nullopt;
  // Ids from 0 to kMaxMessageId are accepted. Negative numbers, fractions, non-numbers and
  // anything above the limit give no id, so for example 2^53 is refused.
  if (value->is_number_unsigned()) {
    const auto id = value->get<std::uint64_t>();
    if (id <= static_cast<std::uint64_t>(kMaxMessageId)) return static_cast<std::int64_t>(id);
  } else if (value->is_number_integer()) {
    const auto id = value->get<std::int64_t>();
    if (id >= 0 && id <= kMaxMessageId) return id;
  }
  return std::nullopt;
}

RefusedMessage refused(std::string reason, std::optional<std::int64_t> replyId = std::nullopt) {
  return RefusedMessage{std::move(reason), replyId};
}

// Takes the arguments out rather than copying them: copying a value walks it recursively.
IncomingMessage parseCall(StoredJson& message, std::int64_t id) {
  const StoredJson* op = member(message, "op");
  if (op == nullptr || !op->is_string() || op->get_ref<const std::string&>().empty()) {
    // The id is already known at this point, so the refusal keeps it and the sender can receive an
    // error reply.
    return refused("call without an operation name", id);
  }
  CallMessage call{id, op->get<std::string>(), StoredJson::object()};
  // An absent or null args stays an empty object; any non-object value is refused.
  if (auto args = message.find("args"); args != message.end() && !args->is_null()) {
    if (!args->is_object()) return refused("args is not an object", id);
    call.args = std::move(*args);
  }
  return call;
}

IncomingMessage parseAnswer(const StoredJson& message, std::int64_t id) {
  const StoredJson* value = member(message, "value");
  // An answer refusal carries no reply id, so no error reply follows.
  if (value == nullptr || !value->is_boolean()) return refused("answer without a yes/no value");
  return AnswerMessage{id, value->get<bool>()};
}

// Invalid UTF-8 in a text (a comment, a header) is written as U+FFFD instead of failing the message.
std::string dumpMessage(const StoredJson& message) {
  // Written compact, with no indentation.
  return message.dump(-1, ' ', false, StoredJson::error_handler_t::replace);
}

StoredJson withKey(std::string_view key, std::string_view kind) {
  return StoredJson{{"k", key}, {"t", kind}};
}

}  // namespace

bool sameKey(std::string_view given, std::string_view expected) {
  // A length mismatch starts difference at 1, but the loop still runs over every byte of expected,
  // reading 0 where given runs out. For example, given "ab" and expected "abc" run three steps and
  // fail. An empty expected key never matches.
  unsigned difference = given.size() == expected.size() ? 0U : 1U;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto a = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
    difference |= static_cast<unsigned>(a ^ static_cast<unsigned char>(expected[i]));
  }
  return difference == 0 && !expected.empty();
}

IncomingMessage parseIncoming(std::string_view text, std::string_view expectedKey) {
  // Size and nesting are checked on the raw text, so an oversized or too deeply nested message is
  // never parsed.
  if (text.size() > kMaxMessageBytes) return refused("message too large");
  if (nestsDeeperThan(text, kMaxMessageNesting)) return refused("message nested too deeply");
  // Parsing with exceptions off returns a discarded value on bad JSON instead of throwing.
  StoredJson message = StoredJson::parse(text.begin(), text.end(), nullptr, false);
  if (message.is_discarded()) return refused("not JSON");
  if (!message.is_object()) return refused("not a JSON object");
  const StoredJson* key = member(message, "k");
  // The key is verified before "t" or "id" is read.
  if (key == nullptr || !key->is_string() || !sameKey(key->get_ref<const std::string&>(), expectedKey)) {
    return refused("wrong or missing key");
  }
  const StoredJson* kind = member(message, "t");
  // hello needs no id. hidden is kept only when it is a boolean; any other value counts as absent.
  if (kind != nullptr && *kind == "hello") {
    const StoredJson* hidden = member(message, "hidden");
    return HelloMessage{hidden != nullptr && hidden->is_boolean() ? std::optional(hidden->get<bool>())
                                                                  : std::nullopt};
  }
  const std::optional<std::int64_t> id = messageId(member(message, "id"));
  if (!id) return refused("missing or invalid id");
  // A missing or unknown "t" with a valid id falls through to the unknown-kind refusal.
  if (kind != nullptr && *kind == "call") return parseCall(message, *id);
  if (kind != nullptr && *kind == "answer") return parseAnswer(message, *id);
  return refused("unknown message kind");
}

std::string formatReply(std::string_view key, std::int64_t id, const StoredJson& value) {
  StoredJson message = withKey(key, "reply");
  message["id"] = id;
  message["value"] = value;
  return dumpMessage(message);
}

std::string formatErrorReply(std::string_view key, std::int64_t id, std::string_view error) {
  StoredJson message = withKey(key, "reply");
  message["id"] = id;
  message["error"] = error;
  return dumpMessage(message);
}

std::string formatKeyMessage(std::string_view key) {
  return dumpMessage(withKey(key, "key"));
}

std::string formatEvent(std::string_view key, std::string_view name, const StoredJson& state) {
  StoredJson message = withKey(key, "event");
  message["name"] = name;
  message["state"] = state;
  return dumpMessage(message);
}

std::string formatConfirm(std::string_view key, std::int64_t id, std::string_view text, QuestionFocus focus) {
  StoredJson message = withKey(key, "confirm");
  message["id"] = id;
  message["text"] = text;
  // The focus field is sent only for Cancel; Ok is left out.
  if (focus == QuestionFocus::Cancel) message["focus"] = "cancel";
  return dumpMessage(message);
}

}  // namespace quorvel::core
