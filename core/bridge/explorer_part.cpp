/*
 * Builds the JSON view of the explorer section from the Explorer's state and the controller's
 * permission to move. explorerPart reads the sources, the player filter and its choices, the
 * progress of a running import and the last import's outcome. It then reads one lookup and uses
 * both its status and its moves. Each move's raw result counts are turned into whole percentages
 * that add up to 100, and its UCI text is split into squares for the board.
 */
#include "core/bridge/explorer_part.h"

#include <array>
#include <cmath>
#include <string>

namespace quorvel::core {
namespace {

// Unavailable, and any value no case lists, falls through to "unavailable".
std::string_view statusName(Explorer::Status status) {
  switch (status) {
    case Explorer::Status::Ready:
      return "ready";
    case Explorer::Status::NoGames:
      return "noGames";
    case Explorer::Status::NotReached:
      return "notReached";
    case Explorer::Status::Reading:
      return "reading";
    case Explorer::Status::Unavailable:
      break;
  }
  return "unavailable";
}

// Anything other than White or Black is reported as "either".
std::string_view sideValue(explorer::PlayerSide side) {
  if (side == explorer::PlayerSide::White) return "white";
  if (side == explorer::PlayerSide::Black) return "black";
  return "either";
}

// Whole percentages of the three results that add up to 100 (the largest remainders round up).
std::array<int, 3> percentages(const explorer::MoveStats& stats) {
  const std::array<std::uint32_t, 3> counts{stats.white, stats.draws, stats.black};
  const std::uint32_t total = counts[0] + counts[1] + counts[2];
  std::array<int, 3> shares{0, 0, 0};
  // With no games at all, every share stays 0 rather than the code dividing by zero.
  if (total == 0) return shares;
  std::array<double, 3> remainders{};
  int given = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    // For counts 1, 1 and 1, each exact share is 33.33 and floors to 33, so given is 99. The
    // remainders tie, and the strict > below keeps the first index, so the result is 34, 33, 33.
    const double exact = 100.0 * counts[i] / total;
    shares[i] = static_cast<int>(std::floor(exact));
    remainders[i] = exact - shares[i];
    given += shares[i];
  }
  while (given < 100) {
    std::size_t largest = 0;
    for (std::size_t i = 1; i < 3; ++i) {
      if (remainders[i] > remainders[largest]) largest = i;
    }
    ++shares[largest];
    // Setting the used remainder to -1 keeps the same share from being raised twice. Each floor
    // loses less than 1, so the loop raises at most a few different shares.
    remainders[largest] = -1;
    ++given;
  }
  return shares;
}

}  // namespace

StoredJson explorerPart(Explorer& explorer, const AppController& controller) {
  StoredJson sources = StoredJson::array();
  for (const Explorer::Source& source : explorer.sources()) {
    sources.push_back(StoredJson{
        {"id", source.id}, {"name", source.name}, {"games", source.games}, {"removable", source.removable}});
  }
  StoredJson choices = StoredJson::array();
  for (const std::string& name : explorer.playerChoices()) choices.push_back(name);
  StoredJson reading = nullptr;
  if (const auto now = explorer.reading()) {
    // The percentage is floored, so a fraction of 0.999 shows 99, and 100 appears only once the
    // fraction reaches 1.
    reading = StoredJson{{"name", now->name},
                         {"percent", static_cast<int>(std::floor(now->fraction * 100))},
                         {"games", now->games},
                         {"skipped", now->skipped}};
  }
  StoredJson lastImport = nullptr;
  if (const auto& last = explorer.lastImport()) {
    lastImport = StoredJson{{"name", last->name},
                            {"games", last->games},
                            {"skipped", last->skipped},
                            {"messages", last->messages}};
  }
  const Explorer::Lookup lookup = explorer.lookup();
  StoredJson moves = StoredJson::array();
  for (const explorer::ExplorerMove& move : lookup.moves) {
    const auto shares = percentages(move.stats);
    StoredJson entry{
        {"san", move.san}, {"uci", move.uci}, {"from", move.uci.substr(0, 2)}, {"to", move.uci.substr(2, 2)}};
    if (move.uci.size() == 5) entry["promotion"] = move.uci.substr(4, 1);
    entry["games"] = move.stats.games;
    entry["white"] = move.stats.white;
    entry["draws"] = move.stats.draws;
    entry["black"] = move.stats.black;
    entry["whitePercent"] = shares[0];
    entry["drawsPercent"] = shares[1];
    entry["blackPercent"] = shares[2];
    entry["last"] = explorer::dateText(move.stats.last);
    moves.push_back(std::move(entry));
  }
  const auto& player = explorer.player();
  return StoredJson{
      {"sources", std::move(sources)},
      {"selected", explorer.selected()},
      {"player", StoredJson{{"name", player ? player->name : std::string()},
                            {"side", sideValue(player ? player->side : explorer::PlayerSide::Either)}}},
      {"playerChoices", std::move(choices)},
      {"sideChoices", StoredJson::array({StoredJson{{"value", "either"}, {"label", "Bianco o Nero"}},
                                         StoredJson{{"value", "white"}, {"label", "Con il Bianco"}},
                                         StoredJson{{"value", "black"}, {"label", "Con il Nero"}}})},
      {"mayChooseFile", explorer.mayChooseFile()},
      {"reading", std::move(reading)},
      {"lastImport", std::move(lastImport)},
      {"status", statusName(lookup.status)},
      {"message", explorerStatusText(lookup.status, explorer.selected() == Explorer::kArchiveSource)},
      {"canMove", controller.canUserMove()},
      {"moves", std::move(moves)}};
}

}  // namespace quorvel::core
