#pragma once
// The operations the page may call, by name. Each handler checks its arguments, calls the controller and
// answers through the reply callback exactly once: before `dispatch` returns, or, for an operation that
// may first ask the user (a new game, a FEN, an import), once the controller has finished. Nothing the
// page sends can make `dispatch` throw; a bad call gets an error reply instead.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/assembly/app_core.h"
#include "core/bridge/view_state.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

class Explorer;
class OnlineImport;
class PictureExport;

struct CommandError {
  std::string message;
};

using CommandResult = std::variant<StoredJson, CommandError>;
using Reply = std::function<void(CommandResult)>;

struct CommandHooks {
  // Told of every step of a PGN import the page started.
  std::function<void(ImportProgress)> importProgress;
  // The calling page is now hidden or visible; without it the call is refused.
  std::function<void(bool hidden)> visibility;
};

class CommandTable {
 public:
  using Handler = std::function<void(const StoredJson& args, const Reply& reply)>;

  // The core must outlive the table.
  explicit CommandTable(AppCore& core, CommandHooks hooks = {});

  void dispatch(std::string_view op, const StoredJson& args, Reply reply) const;
  bool has(std::string_view op) const { return handlers_.find(op) != handlers_.end(); }
  std::vector<std::string> names() const;
  // Adds the commands of the online import box and the picture exports; both must outlive the table.
  void addOnlineCommands(OnlineImport& box, PictureExport& pictures);
  // Adds the commands of the opening explorer, which must outlive the table.
  void addExplorerCommands(Explorer& explorer);

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

// The handlers of each group, added to the table by name.
using HandlerMap = std::map<std::string, CommandTable::Handler, std::less<>>;
void addGameCommands(HandlerMap& handlers, AppController& controller);
void addRecordCommands(HandlerMap& handlers, AppController& controller, const CommandHooks& hooks);
void addEngineCommands(HandlerMap& handlers, AppCore& core);
void addMovesTabCommands(HandlerMap& handlers, AppController& controller);
void addEditorCommands(HandlerMap& handlers, AppController& controller);
void addReviewCommands(HandlerMap& handlers, AppCore& core);
void addTrainingCommands(HandlerMap& handlers, AppCore& core);
void addOnlineCommands(HandlerMap& handlers, OnlineImport& box, PictureExport& pictures);
void addExplorerCommands(HandlerMap& handlers, Explorer& explorer);

}  // namespace quorvel::core
