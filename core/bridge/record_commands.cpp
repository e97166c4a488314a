// Commands that keep, bring in and give out games (archive, PGN, share links), change settings and
// report the page's visibility.

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "core/bridge/command_reply.h"
#include "core/bridge/file_reply.h"
#include "core/controller/pgn_file_name.h"
#include "core/settings/settings_table.h"

namespace quorvel::core {
namespace {

StoredJson textOrNull(std::optional<std::string> text) {
  return text ? StoredJson(std::move(*text)) : StoredJson();
}

// The settings store repairs what it is given (a value of the wrong kind becomes the default, a number
// out of range the nearest bound); from the page only a value that needs no repair is accepted.
std::optional<CommandError> checkSetting(const std::string& key, const StoredJson& value) {
  const SettingEntry* entry = findSetting(key);
  if (entry == nullptr) return CommandError{"unknown setting: " + key};
  // Only a plain value is looked at further (comparing or copying nested values walks them).
  if (!value.is_boolean() && !value.is_number() && !value.is_string()) {
    return CommandError{"setting " + key + " takes a plain value"};
  }
  if (!entry->accepts(value)) return CommandError{"value not allowed for setting " + key};
  return std::nullopt;
}

}  // namespace

void addRecordCommands(HandlerMap& handlers, AppController& controller, const CommandHooks& hooks) {
  AppController& c = controller;
  handlers["setSetting"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"key", "value"}, reply)) return;
    std::string key;
    if (!take(textArg(args, "key"), key, reply)) return;
    auto value = args.find("value");
    if (value == args.end()) {
      reply(CommandError{"missing argument: value"});
      return;
    }
    if (auto error = checkSetting(key, *value)) {
      reply(std::move(*error));
      return;
    }
    StoredJson partial = StoredJson::object();
    partial[key] = *value;
    // True when the settings are stored (or nothing changed).
    reply(StoredJson(c.settings().set(partial)));
  };

  handlers["saveToArchive"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    c.saveToArchive();
    reply(StoredJson());
  };
  handlers["openArchived"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"id"}, reply)) return;
    std::string id;
    if (!take(textArg(args, "id"), id, reply)) return;
    c.openArchived(id);
    reply(StoredJson());
  };

  handlers["importPgn"] = [&c, progress = hooks.importProgress](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"text"}, reply)) return;
    std::string text;
    if (!take(textArg(args, "text"), text, reply)) return;
    game::ReadProgress onProgress;
    if (progress) {
      onProgress = [progress](std::size_t done, std::size_t total) { progress(ImportProgress{done, total}); };
    }
    c.importPgn(text, onProgress, std::nullopt,
                [reply](std::optional<std::string> error) { reply(textOrNull(std::move(error))); });
  };
  handlers["loadSharedHash"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"fragment"}, reply)) return;
    std::string fragment;
    if (!take(textArg(args, "fragment"), fragment, reply)) return;
    c.loadSharedHash(std::move(fragment));
    reply(StoredJson());
  };
  // A link that cannot be made is the user's message, not a failed call.
  handlers["shareUrl"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    game::ShareLinkResult link = c.shareUrl();
    if (auto* url = std::get_if<std::string>(&link)) {
      reply(StoredJson{{"url", std::move(*url)}});
    } else {
      reply(StoredJson{{"message", std::get<game::ShareLinkError>(link).message}});
    }
  };
  handlers["exportPgnText"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    reply(StoredJson(c.exportPgnText()));
  };
  // Saves the game's PGN under its file name; the reply says how that went (see `deliveryJson`).
  handlers["savePgn"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    ExportedFile file{pgnFileName(c.game().headers()), "application/x-chess-pgn", c.exportPgnText()};
    c.saveFile(std::move(file), [reply](Delivery delivery) { reply(deliveryJson(delivery)); });
  };
  handlers["exportPgnUpTo"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"gameId", "node"}, reply)) return;
    const game::GameNode* node = nodeArg(c.game(), args, "node", reply);
    if (node != nullptr) reply(StoredJson(c.exportPgnUpTo(*node)));
  };

  // Whether the page is hidden belongs to the page that calls: another tab may still show the game.
  handlers["onVisibilityChange"] = [visibility = hooks.visibility](const StoredJson& args,
                                                                   const Reply& reply) {
    if (refuseOtherArgs(args, {"hidden"}, reply)) return;
    bool hidden = false;
    if (!take(boolArg(args, "hidden"), hidden, reply)) return;
    if (!visibility) {
      reply(CommandError{"no page to be hidden"});
      return;
    }
    visibility(hidden);
    reply(StoredJson());
  };
  handlers["setTab"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"tab"}, reply)) return;
    std::string tab;
    if (!take(textArg(args, "tab"), tab, reply)) return;
    if (!c.storeTab(tab)) {
      reply(CommandError{"tab must be play, analysis, moves or settings"});
      return;
    }
    reply(StoredJson());
  };
  handlers["resetAllData"] = [&c](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    c.confirmThen("Cancellare impostazioni, partita in corso e archivio?", QuestionFocus::Cancel,
                  [&c] { c.resetAllData(); });
    reply(StoredJson());
  };
}

}  // namespace quorvel::core
