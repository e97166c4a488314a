/*
 * Builds the handler map from the fixed command groups at construction, lets the optional groups
 * be added afterwards, and routes each page call to its handler by name. dispatch wraps the
 * caller's reply so that only its first use reaches the page, and answers an unknown name, args
 * that are not an object, or a handler's std::exception with an error reply.
 */
#include "core/bridge/command_table.h"

#include <exception>
#include <memory>
#include <utility>

namespace quorvel::core {

CommandTable::CommandTable(AppCore& core, CommandHooks hooks) {
  AppController& controller = core.controller();
  addGameCommands(handlers_, controller);
  addRecordCommands(handlers_, controller, hooks);
  addEngineCommands(handlers_, core);
  addMovesTabCommands(handlers_, controller);
  addEditorCommands(handlers_, controller);
  addReviewCommands(handlers_, core);
  addTrainingCommands(handlers_, core);
}

void CommandTable::addOnlineCommands(OnlineImport& box, PictureExport& pictures) {
  core::addOnlineCommands(handlers_, box, pictures);
}

void CommandTable::addExplorerCommands(Explorer& explorer) {
  core::addExplorerCommands(handlers_, explorer);
}

// Names come out in the map's sorted order.
std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> names;
  for (const auto& [name, handler] : handlers_) names.push_back(name);
  return names;
}

void CommandTable::dispatch(std::string_view op, const StoredJson& args, Reply reply) const {
  // Whatever a handler does, the page hears exactly one reply.
  auto replied = std::make_shared<bool>(false);
  // The flag sits behind a shared pointer so every copy of the wrapper, including one a handler
  // keeps to answer later, sees a reply already sent; a null reply is dropped.
  Reply once = [replied, reply = std::move(reply)](CommandResult result) {
    if (std::exchange(*replied, true)) return;
    if (reply) reply(std::move(result));
  };
  auto handler = handlers_.find(op);
  if (handler == handlers_.end()) {
    once(CommandError{"unknown operation: " + std::string(op)});
    return;
  }
  if (!args.is_object()) {
    once(CommandError{"args must be an object"});
    return;
  }
  try {
    handler->second(args, once);
  } catch (const std::exception& error) {
    once(CommandError{std::string("operation failed: ") + error.what()});
  }
}

}  // namespace quorvel::core
