// pgn check / normalize and link encode / decode: the game record formats from the command line.

#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

#include "game/pgn_reader.h"
#include "game/pgn_writer.h"
#include "game/share_link.h"
#include "tools/cli/commands.h"

namespace quorvel::cli {

// A path of "-" reads standard input to its end; any other path is read in binary mode, so line
// ends reach the parsers unchanged. When the file cannot be opened, the message is already on the
// error stream, so callers only return 1.
std::optional<std::string> readInput(const std::string& path, Streams io) {
  std::ostringstream text;
  if (path == "-") {
    text << io.in.rdbuf();
    return text.str();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    io.err << "Impossibile leggere il file: " << path << "\n";
    return std::nullopt;
  }
  text << file.rdbuf();
  return text.str();
}

namespace {

// Every game of a PGN file, or none after the reason went to standard error.
std::optional<game::ReadGamesResult> readPgnFile(const std::string& path, Streams io) {
  const auto text = readInput(path, io);
  if (!text) return std::nullopt;
  // The limit is the largest size_t, so the number of games read is not capped in practice. The
  // gif command passes 1 instead.
  auto read = game::readGames(*text, std::numeric_limits<std::size_t>::max());
  if (const auto* error = std::get_if<game::PgnError>(&read)) {
    io.err << error->message << "\n";
    return std::nullopt;
  }
  return std::move(std::get<game::ReadGamesResult>(read));
}

int pgnCheck(const std::string& path, Streams io) {
  const auto text = readInput(path, io);
  if (!text) return 1;
  const auto checked = game::checkGames(*text);
  if (const auto* error = std::get_if<game::PgnError>(&checked)) {
    io.err << error->message << "\n";
    return 1;
  }
  // On success, the count that checkGames returns is printed alone on a line, and the exit code is
  // 0.
  io.out << std::get<std::size_t>(checked) << "\n";
  return 0;
}

int pgnNormalize(const std::string& path, Streams io) {
  const auto read = readPgnFile(path, io);
  if (!read) return 1;
  // A blank line goes between games, but none before the first game or after the last.
  bool first = true;
  for (const game::ReadGame& g : read->games) {
    if (!first) io.out << "\n";
    first = false;
    io.out << game::writePgn(g.tree, g.headers, g.result);
  }
  return 0;
}

int printLinkResult(const game::ShareLinkResult& result, Streams io, bool addNewline) {
  if (const auto* error = std::get_if<game::ShareLinkError>(&result)) {
    io.err << error->message << "\n";
    return 1;
  }
  io.out << std::get<std::string>(result);
  if (addNewline) io.out << "\n";
  return 0;
}

}  // namespace

int pgnCommand(const Args& args, Streams io) {
  // Exactly two arguments are needed, and the first must name a subcommand. Anything else is a
  // usage error.
  if (args.size() != 2 || (args[0] != "check" && args[0] != "normalize")) {
    return usageError(io, "pgn", "expected 'check FILE' or 'normalize FILE'");
  }
  return args[0] == "check" ? pgnCheck(args[1], io) : pgnNormalize(args[1], io);
}

int linkCommand(const Args& args, Streams io) {
  if (args.size() != 2 || (args[0] != "encode" && args[0] != "decode")) {
    return usageError(io, "link", "expected 'encode FILE' or 'decode FRAGMENT'");
  }
  if (args[0] == "encode") {
    const auto text = readInput(args[1], io);
    if (!text) return 1;
    return printLinkResult(game::encodeShareLink(*text), io, true);
  }
  // An encoded link always gets a trailing newline. Decoded text gets one only if it does not
  // already end with a newline, so a decoded record ending in "\n" is printed as it is. On an
  // error, text is null and only the message is printed.
  const game::ShareLinkResult decoded = game::decodeShareLink(args[1]);
  const auto* text = std::get_if<std::string>(&decoded);
  return printLinkResult(decoded, io, text && !text->ends_with('\n'));
}

}  // namespace quorvel::cli
