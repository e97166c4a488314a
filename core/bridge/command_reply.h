#pragma once
// Small helpers shared by the command handlers: unwrapping checked arguments into an error reply, and
// finding a node of the current game by the id the page sent.

#include <initializer_list>
#include <string_view>
#include <utility>
#include <variant>

#include "core/bridge/command_args.h"
#include "core/bridge/command_table.h"
#include "game/game_state.h"

namespace quorvel::core {

// Stores the value in `out`, or replies with the argument's error and returns false.
template <class T>
bool take(ArgResult<T> result, T& out, const Reply& reply) {
  if (auto* error = std::get_if<ArgError>(&result)) {
    reply(CommandError{std::move(error->message)});
    return false;
  }
  out = std::move(std::get<T>(result));
  return true;
}

// Replies with an error and returns true when `args` holds a name outside `allowed`.
inline bool refuseOtherArgs(const StoredJson& args, std::initializer_list<std::string_view> allowed,
                            const Reply& reply) {
  if (auto error = onlyArgs(args, allowed)) {
    reply(CommandError{std::move(error->message)});
    return true;
  }
  return false;
}

// The node named by the whole-number argument `name`, or null after an error reply. Node ids restart in
// every game, so the call must also name the current game by its `gameId`; any other id is refused.
const game::GameNode* nodeArg(const game::GameState& state, const StoredJson& args, std::string_view name,
                              const Reply& reply);

// True after answering with the reason when the user may not take `action` now; `shown` also shows it.
bool refused(AppController& controller, UserAction action, const Reply& reply, bool shown);

}  // namespace quorvel::core
