#pragma once
// Reviews games on one or more engine processes side by side, one game per engine at a time, on the
// logic thread; with several engines the longest games of each stretch of the file go first. A game
// whose engine dies is reported with the engine's message; that engine is started again and takes the
// next game. An engine that cannot be started ends the run: the games not yet begun are reported as
// not reviewed.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_channel.h"
#include "game/pgn_reader.h"
#include "game/timed_scheduler.h"
#include "tools/cli/reviewed_game.h"

namespace quorvel::cli {

struct ReviewJob {
  std::size_t number = 0;     // 1-based place in the file
  game::RawGame game;         // read when an engine takes it
  std::size_t positions = 0;  // on its main line, the root included
};

struct ReviewRunnerSetup {
  std::vector<std::string> engineArguments;
  int depth = 14;
  int engines = 1;
};

struct ReviewRunnerEvents {
  // One more position searched (or found decided without a search).
  std::function<void()> onPosition;
  // A game is finished, reviewed or not, in the order games finish.
  std::function<void(ReviewedGame)> onGame;
  // An engine could not be started: the run ends once the games in progress are finished. Called once.
  std::function<void(const std::string& message)> onEngineUnavailable;
  // Every game has been handed to `onGame`.
  std::function<void()> onFinished;
};

class ReviewRunner {
 public:
  // The factory and scheduler must outlive the runner.
  ReviewRunner(engine::EngineChannelFactory& factory, game::TimedScheduler& scheduler,
               ReviewRunnerSetup setup, ReviewRunnerEvents events);
  ~ReviewRunner();
  ReviewRunner(const ReviewRunner&) = delete;
  ReviewRunner& operator=(const ReviewRunner&) = delete;

  // Starts the engines; the events follow on the logic thread.
  void run(std::deque<ReviewJob> jobs);

 private:
  class Engine;
  friend class Engine;

  // The next game for an engine, or none when every game has been handed out (or the run ends).
  std::optional<ReviewJob> nextJob();
  void engineUnavailable(const std::string& message);
  void engineIdle();

  engine::EngineChannelFactory& factory_;
  game::TimedScheduler& scheduler_;
  ReviewRunnerSetup setup_;
  ReviewRunnerEvents events_;
  std::deque<ReviewJob> queue_;
  std::vector<std::unique_ptr<Engine>> engines_;
  std::size_t idle_ = 0;
  bool unavailable_ = false;
  bool finished_ = false;
};

}  // namespace quorvel::cli
