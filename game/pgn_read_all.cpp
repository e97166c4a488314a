/*
 * Reads every game of a PGN text in chunks of kGamesPerChunk, posting each next chunk to the
 * scheduler instead of reading all games in one task. A shared job carries the raw games, the
 * games read, progress and the final callback between tasks, and the reading ends by calling done
 * with all games or with the first error.
 */
#include <algorithm>
#include <memory>
#include <utility>

#include "game/pgn_reader.h"

namespace quorvel::game {

namespace {

// The state of one chunked reading, shared by the tasks that continue it.
struct ReadAllJob {
  std::vector<RawGame> raw;
  std::vector<ReadGame> games;
  Scheduler* scheduler = nullptr;
  ReadProgress progress;
  ReadAllDone done;

  void report() const {
    if (progress) progress(games.size(), raw.size());
  }
};

void readChunk(const std::shared_ptr<ReadAllJob>& job) {
  // The count of games read so far is where this chunk resumes, so no separate index is kept.
  const std::size_t end = std::min(job->games.size() + kGamesPerChunk, job->raw.size());
  for (std::size_t i = job->games.size(); i < end; ++i) {
    auto game = readGame(std::move(job->raw[i]));  // a read game's text is no longer needed
    if (auto* failure = std::get_if<PgnError>(&game)) {
      job->done(std::move(*failure));
      return;
    }
    job->games.push_back(std::get<ReadGame>(std::move(game)));
  }
  job->report();
  if (job->games.size() == job->raw.size()) {
    job->done(std::move(job->games));
    return;
  }
  // The posted task holds its own copy of the shared pointer, keeping the job alive until the last
  // chunk runs.
  job->scheduler->post([job] { readChunk(job); });
}

}  // namespace

void readAllGames(std::string_view text, Scheduler& scheduler, ReadProgress progress, ReadAllDone done) {
  auto job = std::make_shared<ReadAllJob>();
  job->raw = splitGames(text);
  if (job->raw.empty()) {
    done(PgnError{std::string(kNoGameMessage)});
    return;
  }
  job->games.reserve(job->raw.size());
  job->scheduler = &scheduler;
  job->progress = std::move(progress);
  job->done = std::move(done);
  job->report();
  readChunk(job);
}

}  // namespace quorvel::game
