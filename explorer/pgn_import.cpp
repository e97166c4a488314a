/*
 * Drives one PGN import. It opens the file, creates a BulkIndexWriter for the target, and pulls
 * games from a PgnGameStream, indexing each and adding it with its place in the file. Refused
 * games are counted, and the first kSkippedListed are kept with their reasons; progress is updated
 * after every game for another thread to read. The metadata goes to finish only after every game
 * is in, and each earlier return leaves finish uncalled.
 */
#include "explorer/pgn_import.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "explorer/explorer_db.h"
#include "explorer/indexed_game.h"
#include "explorer/pgn_game_stream.h"

namespace quorvel::explorer {

namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

GameHeaders headersOf(const PgnGameText& text) {
  return GameHeaders{.white = text.tag("White"),
                     .black = text.tag("Black"),
                     .event = text.tag("Event"),
                     .date = text.tag("Date"),
                     .result = text.tag("Result"),
                     .fen = text.tag("FEN"),
                     .variant = text.tag("Variant")};
}

}  // namespace

std::string skippedMessage(const SkippedGame& game) {
  return "Partita " + std::to_string(game.number) + " saltata: " + game.reason + ".";
}

std::variant<ImportReport, ImportError> importPgn(
    const std::string& pgnPath, const std::string& indexPath, const std::string& name,
    ImportProgress& progress, std::vector<std::pair<std::string, std::string>> extraMeta) {
  // Binary mode keeps line ends as they are, so the offsets the stream counts are the file's byte
  // offsets.
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(pgnPath.c_str(), "rbe"));
  if (!file) return ImportError{ImportFailure::SourceUnreadable, pgnPath};
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(pgnPath, sizeError);
  // A size that cannot be read leaves the total at 0 instead of failing the import.
  progress.bytesTotal = sizeError ? 0 : size;

  auto created = BulkIndexWriter::create(indexPath);
  if (auto* error = std::get_if<DbError>(&created))
    return ImportError{ImportFailure::IndexWrite, error->detail};
  BulkIndexWriter writer = std::move(std::get<BulkIndexWriter>(created));

  ImportReport report;
  PgnGameStream stream(file.get());
  while (std::optional<PgnGameText> text = stream.next()) {
    // Cancel is checked once per game, before that game is indexed.
    if (progress.cancel) return ImportError{ImportFailure::Cancelled, {}};
    // A game whose movetext was cut short is refused without being read.
    auto indexed = text->tooLong ? std::variant<IndexedGame, GameRefused>(GameRefused{"partita troppo lunga"})
                                 : indexGame(headersOf(*text), text->movetext, kIndexedPlies);
    if (auto* refused = std::get_if<GameRefused>(&indexed)) {
      ++report.skipped;
      if (report.skippedGames.size() < kSkippedListed) {
        report.skippedGames.push_back({text->number, std::move(refused->reason)});
      }
      progress.gamesSkipped = report.skipped;
    } else {
      const GameSource source{.offset = text->offset, .length = text->length};
      if (!writer.add(std::get<IndexedGame>(indexed), source)) {
        return ImportError{ImportFailure::IndexWrite, "adding a game failed"};
      }
      ++report.games;
      progress.gamesRead = report.games;
    }
    progress.bytesRead = stream.bytesRead();
  }
  if (stream.failed()) return ImportError{ImportFailure::SourceUnreadable, pgnPath};
  // A file whose games were all refused, or that had none, fails, and the index is never finished.
  if (report.games == 0) return ImportError{ImportFailure::NoGames, {}};
  // Checked again here so that a cancel set during the last game does not reach finish.
  if (progress.cancel) return ImportError{ImportFailure::Cancelled, {}};
  std::vector<std::pair<std::string, std::string>> meta = std::move(extraMeta);
  meta.emplace_back(kMetaName, name);
  meta.emplace_back(kMetaSkipped, std::to_string(report.skipped));
  meta.emplace_back(kMetaSourceSize, std::to_string(progress.bytesTotal.load()));
  if (auto error = writer.finish(meta)) return ImportError{ImportFailure::IndexWrite, error->detail};
  return report;
}

}  // namespace quorvel::explorer
