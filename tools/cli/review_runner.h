#pragma once
// Reviews games on one or more engine processes side by side, one game per engine at a time, on the
// logic thread, as the games arrive: an engine takes a game as soon as it is free, and engines are
// started as games wait for one, up to the number asked for. With several engines the longest of the
// games waiting in each stretch of the input go first. An engine with nothing to do waits for the next
// game until the input is closed. A game whose engine dies is reported with the engine's message; that
// engine is started again and takes the next game. An engine that cannot be started ends the run: the
// games not yet begun, and those added afterwards, are reported as not reviewed.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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
  // An engine took a waiting game (there is room for more).
  std::function<void()> onGameTaken;
  // The input is closed and every game has been handed to `onGame`.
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

  // One more game, in input order. The events follow on the logic thread, never inside this call.
  void add(ReviewJob job);
  // No game will be added any more.
  void close();

  // Games waiting for an engine.
  std::size_t waiting() const { return queue_.size(); }
  // Whether the waiting games are few enough that more are worth reading now.
  bool wantsMore() const;

 private:
  class Engine;
  friend class Engine;

  // The next game for an engine, or none when no game waits (or the run ends).
  std::optional<ReviewJob> nextJob();
  // Gives the waiting games to the engines that wait, and starts engines for the games left over.
  void dispatch();
  void postDispatch();
  std::size_t stretch() const;
  void engineUnavailable(const std::string& message);
  void engineStopped();
  void finishIfDone();

  engine::EngineChannelFactory& factory_;
  game::TimedScheduler& scheduler_;
  ReviewRunnerSetup setup_;
  ReviewRunnerEvents events_;
  std::deque<ReviewJob> queue_;
  std::vector<std::unique_ptr<Engine>> engines_;
  std::size_t stopped_ = 0;
  bool unavailable_ = false;
  std::string unavailableMessage_;
  bool closed_ = false;
  bool dispatchPosted_ = false;
  bool finished_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel::cli
