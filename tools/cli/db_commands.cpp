// db import / db moves: the opening explorer's index over a PGN file, from a shell.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "explorer/explorer_lookup.h"
#include "explorer/pgn_import.h"
#include "tools/cli/commands.h"

namespace quorvel::cli {

namespace {

int dbImport(const Args& args, Streams io) {
  if (args.size() != 3) return usageError(io, "db", "import needs FILE.pgn and DB");
  explorer::ImportProgress progress;
  const std::string name = std::filesystem::path(args[1]).stem().string();
  const auto result = explorer::importPgn(args[1], args[2], name, progress);
  if (const auto* error = std::get_if<explorer::ImportError>(&result)) {
    switch (error->failure) {
      case explorer::ImportFailure::SourceUnreadable:
        io.err << "Impossibile leggere il file: " << args[1] << "\n";
        break;
      case explorer::ImportFailure::NoGames:
        io.err << "Nessuna partita leggibile nel file.\n";
        break;
      case explorer::ImportFailure::IndexWrite:
        io.err << "Impossibile scrivere il database: " << error->detail << "\n";
        break;
      case explorer::ImportFailure::Cancelled:
        io.err << "Lettura annullata.\n";
        break;
    }
    return 1;
  }
  const auto& report = std::get<explorer::ImportReport>(result);
  // skippedGames can list fewer games than the skipped count; the rest are summed in one line, so
  // 12 skipped with 10 listed adds a note for 2 more.
  for (const explorer::SkippedGame& skipped : report.skippedGames)
    io.err << explorer::skippedMessage(skipped) << "\n";
  if (report.skipped > report.skippedGames.size()) {
    io.err << "… e altre " << report.skipped - report.skippedGames.size() << " partite saltate.\n";
  }
  io.out << report.games << " partite lette, " << report.skipped << " saltate.\n";
  return 0;
}

// Rounds to the nearest whole percent with halves going up, and gives 0% when whole is 0: 2 of 3
// gives (200 + 1) / 3 = 67%.
std::string percent(std::uint32_t part, std::uint32_t whole) {
  return std::to_string(whole ? (part * 100 + whole / 2) / whole : 0) + "%";
}

int dbMoves(const Args& args, Streams io) {
  if (args.size() < 3) return usageError(io, "db", "moves needs DB and FEN");
  std::optional<explorer::PlayerFilter> player;
  bool json = false;
  // Options begin after DB and FEN. `--as` is accepted only after a `--player`, and a trailing
  // `--player` or `--as` with no value, or an `--as` before any `--player`, ends in the
  // unknown-option error. A later `--player` replaces the earlier filter and drops its side, and
  // `either` leaves the side unchanged.
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--json") {
      json = true;
    } else if (args[i] == "--player" && i + 1 < args.size()) {
      player = explorer::PlayerFilter{.name = args[++i]};
    } else if ((args[i] == "--as") && i + 1 < args.size() && player) {
      const std::string& side = args[++i];
      if (side == "white") {
        player->side = explorer::PlayerSide::White;
      } else if (side == "black") {
        player->side = explorer::PlayerSide::Black;
      } else if (side != "either") {
        return usageError(io, "db", "--as takes white, black or either");
      }
    } else {
      return usageError(io, "db", "unknown option '" + args[i] + "'");
    }
  }
  // The database is opened before the FEN is checked, so a database that cannot be opened is
  // reported even when the FEN is also bad.
  auto opened = explorer::ExplorerDb::open(args[1], false);
  if (const auto* error = std::get_if<explorer::DbError>(&opened)) {
    io.err << "Impossibile aprire il database: " << args[1] << " (" << error->detail << ")\n";
    return 1;
  }
  if (!explorer::positionKey(args[2])) {
    io.err << "FEN non valida: " << args[2] << "\n";
    return 1;
  }
  const auto moves = explorer::explorerMoves(std::get<explorer::ExplorerDb>(opened), args[2], player);
  // ordered_json keeps keys in insertion order; each move gets one object with raw counts, while
  // the text form below prints percentages.
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const explorer::ExplorerMove& move : moves) {
      list.push_back({{"san", move.san},
                      {"uci", move.uci},
                      {"games", move.stats.games},
                      {"white", move.stats.white},
                      {"draws", move.stats.draws},
                      {"black", move.stats.black},
                      {"last", explorer::dateText(move.stats.last)}});
    }
    io.out << list.dump() << "\n";
    return 0;
  }
  // Tab-separated row: 10 games with 5 white wins, 3 draws and 2 black wins prints the SAN, 10,
  // then 50% 30% 20%, then the last date.
  for (const explorer::ExplorerMove& move : moves) {
    const auto& s = move.stats;
    io.out << move.san << "\t" << s.games << "\t" << percent(s.white, s.games) << " "
           << percent(s.draws, s.games) << " " << percent(s.black, s.games) << "\t"
           << explorer::dateText(s.last) << "\n";
  }
  return 0;
}

}  // namespace

// Dispatches on the first argument and passes the whole list on, subcommand word included.
int dbCommand(const Args& args, Streams io) {
  if (args.empty()) return usageError(io, "db", "missing subcommand");
  if (args[0] == "import") return dbImport(args, io);
  if (args[0] == "moves") return dbMoves(args, io);
  return usageError(io, "db", "unknown subcommand '" + args[0] + "'");
}

}  // namespace quorvel::cli
