// image and gif: the board of a position as a PNG and a game's main line as an animated GIF, drawn by the
// same code as the window's exports, with the program's packed piece sets.

#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "chess/fen.h"
#include "core/export/picture_pieces.h"
#include "core/settings/board_themes.h"
#include "core/settings/piece_sets.h"
#include "game/pgn_reader.h"
#include "host/resources/packed_resources.h"
#include "io/game_gif.h"
#include "io/position_png.h"
#include "tools/cli/commands.h"

namespace quorvel::cli {

namespace {

// size is replaced by the default that readOptions receives for each command. pieces and board
// must name a known set and theme.
struct PictureOptions {
  std::string input;
  std::string output;
  bool flip = false;
  int size = 0;
  std::string pieces = "varnet";
  std::string board = "classic";
  int delayMs = io::kDefaultGifDelayMs;
};

// Only ASCII digits are accepted, with no sign, and at most nine of them, so the value stays below
// 1,000,000,000 and fits an int. For example, "007" gives 7, while "" and "-5" give nullopt.
std::optional<int> wholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Reads the options; a problem becomes the text of a usage error.
std::variant<PictureOptions, std::string> readOptions(const Args& args, bool withDelay, int defaultSize) {
  PictureOptions options;
  options.size = defaultSize;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // value moves i past the consumed argument, so the loop does not read it again. At the last
    // argument it returns nullopt without moving.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--flip") {
      options.flip = true;
    } else if (arg == "-o" || arg == "--size" || arg == "--pieces" || arg == "--board" ||
               (withDelay && arg == "--delay")) {
      const auto text = value();
      if (!text) return arg + " needs a value";
      if (arg == "-o") {
        options.output = *text;
      } else if (arg == "--pieces") {
        if (!core::findPieceSet(*text)) return "unknown piece set " + *text;
        options.pieces = *text;
      } else if (arg == "--board") {
        // An unknown key makes boardThemeOrFallback return a theme with another key, and that
        // difference is the test.
        if (core::boardThemeOrFallback(*text).key != *text) return "unknown board theme " + *text;
        options.board = *text;
      } else {
        const auto number = wholeNumber(*text);
        if (arg == "--size") {
          if (!number || *number < io::kMinPictureSide || *number > io::kMaxPictureSide) {
            return "--size takes " + std::to_string(io::kMinPictureSide) + " to " +
                   std::to_string(io::kMaxPictureSide);
          }
          options.size = *number;
        } else {
          if (!number) return "--delay takes a number of milliseconds";
          // An out-of-range delay is clamped, not rejected.
          options.delayMs = io::clampGifDelay(*number);
        }
      }
    } else if (options.input.empty() && (!arg.starts_with('-') || arg == "-")) {
      options.input = arg;
    } else {
      return "unexpected argument " + arg;
    }
  }
  // Input and output are checked only after the loop, so options may come in any order.
  if (options.input.empty()) return std::string("missing input");
  if (options.output.empty()) return std::string("missing -o FILE");
  return options;
}

std::optional<io::PieceArtwork> artworkFor(const std::string& set, host::PackedResources& files, Streams io) {
  auto artwork = core::pieceArtworkForSet(set, files);
  if (auto* error = std::get_if<io::PictureError>(&artwork)) {
    io.err << error->message << "\n";
    return std::nullopt;
  }
  return std::move(std::get<io::PieceArtwork>(artwork));
}

// A failed open or write leaves the stream failed, and close on an unopened stream fails too. The
// single check after close therefore covers all three.
int writeFile(const std::string& path, const std::string& bytes, Streams io) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    io.err << "Impossibile scrivere il file: " << path << "\n";
    return 1;
  }
  return 0;
}

// If a theme colour cannot be parsed, fixed light and dark colours are used instead.
std::pair<io::ColourKey, io::ColourKey> themeColours(const std::string& key) {
  const core::BoardTheme& theme = core::boardThemeOrFallback(key);
  return {io::parseHexColour(theme.light).value_or(0xf0d9b5),
          io::parseHexColour(theme.dark).value_or(0xb58863)};
}

}  // namespace

int imageCommand(const Args& args, Streams io) {
  auto read = readOptions(args, false, io::kPngSide);
  if (auto* problem = std::get_if<std::string>(&read)) return usageError(io, "image", *problem);
  const PictureOptions& options = std::get<PictureOptions>(read);
  // For image, the input is a FEN string, not a path. The FEN returned by the checker, not the raw
  // argument, is drawn.
  const chess::FenCheckResult fen = chess::checkFen(options.input);
  if (!fen.ok) {
    io.err << fen.error << "\n";
    return 1;
  }
  host::PackedResources files;
  auto artwork = artworkFor(options.pieces, files, io);
  if (!artwork) return 1;
  const auto [light, dark] = themeColours(options.board);
  const io::BoardPicture picture{.fen = fen.fen, .blackAtBottom = options.flip, .light = light, .dark = dark};
  auto png = io::positionPng(picture, options.size, *artwork);
  if (auto* error = std::get_if<io::PictureError>(&png)) {
    io.err << error->message << "\n";
    return 1;
  }
  return writeFile(options.output, std::get<std::string>(png), io);
}

int gifCommand(const Args& args, Streams io) {
  auto read = readOptions(args, true, io::kGifSide);
  if (auto* problem = std::get_if<std::string>(&read)) return usageError(io, "gif", *problem);
  const PictureOptions& options = std::get<PictureOptions>(read);
  std::ostringstream text;
  // "-" reads standard input, the same way readInput does.
  if (options.input == "-") {
    text << io.in.rdbuf();
  } else {
    std::ifstream file(options.input, std::ios::binary);
    if (!file) {
      io.err << "Impossibile leggere il file: " << options.input << "\n";
      return 1;
    }
    text << file.rdbuf();
  }
  // The first game of the file.
  auto games = game::readGames(text.str(), 1);
  if (auto* error = std::get_if<game::PgnError>(&games)) {
    io.err << error->message << "\n";
    return 1;
  }
  const auto& result = std::get<game::ReadGamesResult>(games);
  // A text that parses but holds no game is still an error.
  if (result.games.empty()) {
    io.err << game::kNoGameMessage << "\n";
    return 1;
  }
  host::PackedResources files;
  auto artwork = artworkFor(options.pieces, files, io);
  if (!artwork) return 1;
  const auto [light, dark] = themeColours(options.board);
  // The builder draws the first game's main-line positions and takes ownership of the artwork.
  // Creating the builder and encoding can each fail separately.
  auto builder = io::GameGifBuilder::create(io::mainLinePositions(result.games.front().tree),
                                            io::GameGifLook{options.flip, light, dark, options.size},
                                            options.delayMs, std::move(*artwork));
  if (auto* error = std::get_if<io::PictureError>(&builder)) {
    io.err << error->message << "\n";
    return 1;
  }
  auto gif = std::get<io::GameGifBuilder>(builder).encode();
  if (auto* error = std::get_if<io::PictureError>(&gif)) {
    io.err << error->message << "\n";
    return 1;
  }
  return writeFile(options.output, std::get<std::string>(gif), io);
}

}  // namespace quorvel::cli
