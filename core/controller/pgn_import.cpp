/*
 * Runs one import at a time. run sets the busy flag; read parses the text either at once (with
 * limits) or through the scheduler; proceed asks the owner to replace the current game, then
 * archives the other games and opens the first; finish clears the flag and calls done. Callbacks
 * hold a weak pointer to self_, so they do nothing once the object is gone.
 */
#include "core/controller/pgn_import.h"

#include <exception>
#include <utility>
#include <variant>

namespace quorvel::core {

PgnImport::PgnImport(game::Scheduler& scheduler, ImportSteps steps)
    : scheduler_(&scheduler), steps_(std::move(steps)) {}

void PgnImport::run(std::string_view text, game::ReadProgress progress, std::optional<ImportLimits> limits,
                    Done done) {
  // A second run answers busy without touching running_, so the pending import still ends
  // normally.
  if (running_) {
    done(ImportOutcome{std::string(kImportBusyText)});
    return;
  }
  running_ = true;
  try {
    read(text, std::move(progress), limits, done);
  } catch (const std::exception&) {
    // A failure while reading ends the import, so that the next one may start; a failure of the
    // caller's own callback (the import has finished by then) is not ours to hide.
    if (!running_) throw;
    finish(done, ImportOutcome{std::string(kImportFailedText)});
  }
}

void PgnImport::read(std::string_view text, game::ReadProgress progress, std::optional<ImportLimits> limits,
                     const Done& done) {
  if (limits) {
    // At most maxGames games are read, each capped at maxPlies. result.total counts every game in
    // the text, so gamesInText may exceed the number of games read.
    auto parsed = game::readGames(text, limits->maxGames, limits->maxPlies);
    if (auto* failure = std::get_if<game::PgnError>(&parsed)) {
      finish(done, ImportOutcome{std::move(failure->message)});
      return;
    }
    auto& result = std::get<game::ReadGamesResult>(parsed);
    proceed(std::move(result.games), result.total, done);
    return;
  }
  // readAllGames may answer after read returns, so the callback must find out whether the import
  // still exists.
  std::weak_ptr<PgnImport*> self = self_;
  game::readAllGames(text, *scheduler_, std::move(progress),
                     [self, done](game::PgnResult<std::vector<game::ReadGame>> read) {
                       auto alive = self.lock();
                       if (!alive) return;
                       PgnImport& import = **alive;
                       if (auto* failure = std::get_if<game::PgnError>(&read)) {
                         import.finish(done, ImportOutcome{std::move(failure->message)});
                         return;
                       }
                       auto games = std::get<std::vector<game::ReadGame>>(std::move(read));
                       // Without limits every game is read, so the total is simply the count of
                       // games.
                       const std::size_t total = games.size();
                       import.proceed(std::move(games), total, done);
                     });
}

void PgnImport::proceed(std::vector<game::ReadGame> games, std::size_t total, Done done) {
  // Text with no games ends the import here, before the owner is asked anything.
  if (games.empty()) {
    finish(done, ImportOutcome{std::string(game::kNoGameMessage)});
    return;
  }
  std::weak_ptr<PgnImport*> self = self_;
  // Shared, since a question's answer is a copyable callback and read games are not copyable.
  auto read = std::make_shared<std::vector<game::ReadGame>>(std::move(games));
  // Even a refusal's outcome carries the total number of games found in the text.
  steps_.confirmDiscardCurrent([self, read, total, done](bool agreed) {
    auto alive = self.lock();
    if (!alive) return;
    PgnImport& import = **alive;
    if (!agreed) {
      import.finish(done, ImportOutcome{std::string(kKeptCurrentGameText), total});
      return;
    }
    // The games after the first are archived in one call before the first is opened. With three
    // games, games two and three are archived.
    if (read->size() > 1) import.steps_.archiveOthers(std::span(*read).subspan(1));
    if (!import.steps_.openFirst(read->front())) {
      import.finish(done, ImportOutcome{std::string(kImportFailedText), total});
      return;
    }
    import.finish(done, ImportOutcome{std::nullopt, total});
  });
}

void PgnImport::finish(const Done& done, ImportOutcome outcome) {
  // The flag is cleared before done runs, so done may start the next import.
  running_ = false;
  done(std::move(outcome));
}

}  // namespace quorvel::core
