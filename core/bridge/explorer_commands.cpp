// Commands of the "Esploratore" section. Opening a PGN file by its path is only ever the window's own
// file chooser; a page (a browser, in serve mode) uploads the file's text instead.

#include <string>

#include "core/bridge/command_reply.h"
#include "core/bridge/explorer_part.h"
#include "core/explorer/explorer.h"

namespace quorvel::core {
namespace {

// A browser upload travels in one protocol message.
constexpr std::size_t kMaxUploadBytes = 60 * 1024 * 1024;

// Builds one row of the games list; the date and result go through the explorer's text formatters,
// so the page receives display text rather than raw values, while id and ply pass through
// unchanged.
StoredJson gameJson(const explorer::GameThrough& game) {
  return StoredJson{{"id", game.id},
                    {"white", game.white},
                    {"black", game.black},
                    {"date", explorer::dateText(game.date)},
                    {"result", explorer::resultText(game.result)},
                    {"event", game.event},
                    {"ply", game.ply}};
}

}  // namespace

// The handlers capture the explorer by reference, so it must outlive the handler map. Each handler
// first refuses argument names it does not list, then reads its arguments in order and returns at
// the first failed read, leaving the error reply to refuseOtherArgs or take.
void addExplorerCommands(HandlerMap& handlers, Explorer& explorer) {
  handlers["explorerSelect"] = [&explorer](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"source"}, reply)) return;
    std::string source;
    if (!take(textArg(args, "source"), source, reply)) return;
    // A source id the explorer does not know makes select return false, and the reply is an error
    // rather than false.
    if (!explorer.select(source)) {
      reply(CommandError{"unknown source"});
      return;
    }
    reply(StoredJson(true));
  };
  handlers["explorerPlayer"] = [&explorer](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"name", "side"}, reply)) return;
    std::string name, side;
    if (!take(textArg(args, "name"), name, reply) || !take(textArg(args, "side"), side, reply)) return;
    // Only the three exact lowercase words pass, so an empty or capitalised side is refused before
    // the name is looked at.
    if (side != "either" && side != "white" && side != "black") {
      reply(CommandError{"side must be either, white or black"});
      return;
    }
    // The limit counts bytes of the string, so a name in accented UTF-8 reaches it with fewer than
    // 255 characters.
    if (name.size() > 255) {
      reply(CommandError{"name too long"});
      return;
    }
    // After the check above, anything that is neither "white" nor "black" can only be "either".
    explorer.setPlayer(name, side == "white"   ? explorer::PlayerSide::White
                             : side == "black" ? explorer::PlayerSide::Black
                                               : explorer::PlayerSide::Either);
    reply(StoredJson(true));
  };
  handlers["explorerChooseFile"] = [&explorer](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    // A false answer means no file chooser may be opened here, as in serve mode, where the page
    // uploads the text instead.
    if (!explorer.chooseFile()) {
      reply(CommandError{"no file may be chosen here"});
      return;
    }
    reply(StoredJson(true));
  };
  handlers["explorerUpload"] = [&explorer](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"name", "text"}, reply)) return;
    std::string name, text;
    if (!take(textArg(args, "name"), name, reply) || !take(textArg(args, "text"), text, reply)) return;
    // The cap is 60 × 1024 × 1024 = 62,914,560 bytes of text, checked before the import starts.
    if (text.size() > kMaxUploadBytes) {
      reply(CommandError{"file too large to upload"});
      return;
    }
    // A refusal from importUpload is sent as a normal reply carrying {"error": text}, not as a
    // CommandError, so the page receives it as the outcome of the upload.
    if (auto refused = explorer.importUpload(name, text)) {
      reply(StoredJson{{"error", *refused}});
      return;
    }
    reply(StoredJson(true));
  };
  handlers["explorerCancel"] = [&explorer](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {}, reply)) return;
    explorer.cancelImport();
    reply(StoredJson(true));
  };
  handlers["explorerRemove"] = [&explorer](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"source"}, reply)) return;
    std::string source;
    if (!take(textArg(args, "source"), source, reply)) return;
    reply(StoredJson(explorer.remove(source)));
  };
  handlers["explorerGames"] = [&explorer](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"uci"}, reply)) return;
    std::string uci;
    if (!take(textArg(args, "uci"), uci, reply)) return;
    StoredJson games = StoredJson::array();
    for (const explorer::GameThrough& game : explorer.gamesThrough(uci)) games.push_back(gameJson(game));
    // The selected source's id is sent with the list, naming the source the games came from.
    reply(StoredJson{{"source", explorer.selected()}, {"games", std::move(games)}});
  };
  handlers["explorerOpen"] = [&explorer](const StoredJson& args, const Reply& reply) {
    if (refuseOtherArgs(args, {"source", "game", "ply"}, reply)) return;
    std::string source;
    std::int64_t game = 0, ply = 0;
    // The game id may range from 1 to 2^53, the largest integer a JSON number holds exactly. The
    // ply is capped at 10000, so the cast to int below cannot overflow.
    if (!take(textArg(args, "source"), source, reply) ||
        !take(intArg(args, "game", 1, std::int64_t{1} << 53), game, reply) ||
        !take(intArg(args, "ply", 0, 10000), ply, reply)) {
      return;
    }
    reply(StoredJson(explorer.openGame(source, game, static_cast<int>(ply))));
  };
}

}  // namespace quorvel::core
