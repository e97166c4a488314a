#pragma once
// Reads a PGN file of any size into a new explorer index. A damaged game is skipped with its number
// and the reason, never the whole file. The new index replaces the old one only once it is complete
// (see BulkIndexWriter): cancelling, failing or being killed leaves the previous index as it was.
// Runs on whatever thread calls it; `progress` may be read and `cancel` set from another.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel::explorer {

// Half-moves of each game kept in the index; positions after this many are not looked up.
inline constexpr std::size_t kIndexedPlies = 200;
// How many skipped games are reported one by one; the count covers them all.
inline constexpr std::size_t kSkippedListed = 100;

struct ImportProgress {
  std::atomic<std::uint64_t> bytesRead{0};
  std::atomic<std::uint64_t> bytesTotal{0};
  std::atomic<std::size_t> gamesRead{0};
  std::atomic<std::size_t> gamesSkipped{0};
  std::atomic<bool> cancel{false};
};

struct SkippedGame {
  std::size_t number = 0;
  std::string reason;
};

struct ImportReport {
  std::size_t games = 0;
  std::size_t skipped = 0;
  std::vector<SkippedGame> skippedGames;  // the first `kSkippedListed`
};

enum class ImportFailure : std::uint8_t { Cancelled, SourceUnreadable, NoGames, IndexWrite };

struct ImportError {
  ImportFailure failure;
  std::string detail;  // for the log
};

// `name` is stored in the index as the database's name, with `extraMeta` beside it.
std::variant<ImportReport, ImportError> importPgn(
    const std::string& pgnPath, const std::string& indexPath, const std::string& name,
    ImportProgress& progress, std::vector<std::pair<std::string, std::string>> extraMeta = {});

// "Partita 12 saltata: mossa non valida «Nf9» alla semimossa 23."
std::string skippedMessage(const SkippedGame& game);

}  // namespace quorvel::explorer
