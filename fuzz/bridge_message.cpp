// One message text from the page, decoded on its own without a session (the bridge target runs whole
// sessions, at a small fraction of the speed). Whatever the text holds: under another key it is refused
// whole; a call or an answer written again decodes to the same message; a reply carrying a call's
// arguments is valid JSON.

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

#include "core/bridge/protocol_message.h"
#include "fuzz_support.h"

using namespace quorvel;

namespace {

constexpr std::string_view kKey = "k";
constexpr std::string_view kOtherKey = "kk";

std::string dumped(const core::StoredJson& value) {
  return value.dump(-1, ' ', false, core::StoredJson::error_handler_t::replace);
}

core::IncomingMessage decodeAgain(core::StoredJson message) {
  message["k"] = kKey;
  return core::parseIncoming(dumped(message), kKey);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  // The fuzzer learns the keys it is compared with: a text that does carry the other key proves nothing.
  const auto read = nlohmann::json::parse(text, nullptr, false);
  const bool carriesOtherKey = read.is_object() && read.contains("k") && read["k"] == kOtherKey;
  const core::IncomingMessage other = core::parseIncoming(text, kOtherKey);
  const auto* refused = std::get_if<core::RefusedMessage>(&other);
  fuzz::require(carriesOtherKey || (refused != nullptr && !refused->replyId),
                "a text under another key is refused whole");

  const core::IncomingMessage message = core::parseIncoming(text, kKey);
  if (const auto* call = std::get_if<core::CallMessage>(&message)) {
    fuzz::require(
        call->id >= 0 && call->id <= core::kMaxMessageId && !call->op.empty() && call->args.is_object(),
        "a call has an id, an operation and arguments");
    const core::IncomingMessage again =
        decodeAgain({{"t", "call"}, {"id", call->id}, {"op", call->op}, {"args", call->args}});
    const auto* second = std::get_if<core::CallMessage>(&again);
    fuzz::require(second != nullptr && second->id == call->id && second->op == call->op &&
                      dumped(second->args) == dumped(call->args),
                  "a call written again decodes to the same call");
    fuzz::require(nlohmann::json::accept(core::formatReply(kKey, call->id, call->args)),
                  "a reply is valid JSON");
    fuzz::require(nlohmann::json::accept(core::formatErrorReply(kKey, call->id, call->op)),
                  "an error reply is valid JSON");
  } else if (const auto* answer = std::get_if<core::AnswerMessage>(&message)) {
    const core::IncomingMessage again =
        decodeAgain({{"t", "answer"}, {"id", answer->id}, {"value", answer->value}});
    const auto* second = std::get_if<core::AnswerMessage>(&again);
    fuzz::require(second != nullptr && second->id == answer->id && second->value == answer->value,
                  "an answer written again decodes to the same answer");
  } else if (const auto* refusedHere = std::get_if<core::RefusedMessage>(&message)) {
    if (refusedHere->replyId) {
      fuzz::require(
          nlohmann::json::accept(core::formatErrorReply(kKey, *refusedHere->replyId, refusedHere->reason)),
          "the error reply to a refused message is valid JSON");
    }
  }
  return 0;
}
