#pragma once
// The messages between the core and the page, as JSON text. Page to core: `hello` (loaded, send me
// everything), `call` (an operation with arguments) and `answer` (to a confirmation question). Core to page:
// `reply`, `event`, `confirm`, and `key` to a serve-mode page that opened its socket by cookie. Every message
// carries the per-run key in "k"; a message without the expected key is refused before anything else in it is
// looked at. Pure functions: no transport, nothing thrown.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/ports/confirmation.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

// Larger messages are refused unread (a whole PGN collection still fits).
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024 * 1024;
// No call needs deeply nested arguments; deeper messages are refused unread.
inline constexpr int kMaxMessageNesting = 64;
// Ids are whole numbers the page's JavaScript can hold exactly.
inline constexpr std::int64_t kMaxMessageId = (std::int64_t{1} << 53) - 1;

struct CallMessage {
  std::int64_t id = 0;
  std::string op;
  StoredJson args = StoredJson::object();  // always an object
};

struct AnswerMessage {
  std::int64_t id = 0;
  bool value = false;
};

// The page is loaded and listening: it wants the whole view state.
struct HelloMessage {
  // The page says whether it is hidden when it (re)loads; absent in older pages.
  std::optional<bool> hidden;
};

struct RefusedMessage {
  std::string reason;
  // Set when the key matched and the id could be read: the sender may be told why with an error reply.
  std::optional<std::int64_t> replyId;
};

using IncomingMessage = std::variant<CallMessage, AnswerMessage, HelloMessage, RefusedMessage>;

// Compares the whole of both texts whatever they hold, so the time taken does not tell how much of a
// guessed key was right.
bool sameKey(std::string_view given, std::string_view expected);

IncomingMessage parseIncoming(std::string_view text, std::string_view expectedKey);

std::string formatReply(std::string_view key, std::int64_t id, const StoredJson& value);
std::string formatErrorReply(std::string_view key, std::int64_t id, std::string_view error);
std::string formatEvent(std::string_view key, std::string_view name, const StoredJson& state);
// `focus` cancel: the page's dialog starts on "Annulla".
std::string formatConfirm(std::string_view key, std::int64_t id, std::string_view text,
                          QuestionFocus focus = QuestionFocus::Ok);
// Serve mode, first on a socket the page opened without the key in its address (let in by the run's
// cookie): `{"t":"key","k":KEY}`, the key its messages must carry.
std::string formatKeyMessage(std::string_view key);

}  // namespace quorvel::core
