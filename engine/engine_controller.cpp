/*
 * Runs the UCI conversation with one engine process through an `EngineChannel`, driven by the
 * lines the channel hands to `receiveLine` and by timers from the scheduler. `boot` sends "uci",
 * waits for "uciok", sends "isready" and waits for "readyok" before `finishStart` moves to Ready.
 * From Ready, `pump` first syncs changed options and "ucinewgame" behind an "isready" whose
 * "readyok" runs `afterReady_`, and only then moves the waiting job into `current_` and sends
 * "position" and "go". Search results and start outcomes are always posted through the scheduler,
 * never delivered inside the call that produced them.
 */
#include "engine/engine_controller.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>


namespace quorvel::engine {
namespace {

// Used as the start outcome when the controller is disposed before the handshake ends, or when it
// is Dead without a recorded error.
constexpr std::string_view kDisposedText = "Engine fermato.";
// Engines number their lines from 1; more lines than this are never asked for.
constexpr double kMaxMultiPv = 256;

// Strips ASCII whitespace from both ends, so " readyok\r" becomes "readyok" and waiters can match
// whole lines exactly.
std::string_view trimmed(std::string_view text) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Truncates toward zero and clamps before the cast, so the int never overflows: 12.9 gives 12,
// -3.7 gives -3, 1e12 gives 1000000000.
int wholeCount(double value) {
  return static_cast<int>(std::clamp(std::trunc(value), -1e9, 1e9));
}

}  // namespace

EngineController::EngineController(EngineChannelFactory& factory, game::TimedScheduler& scheduler,
                                   EngineLaunchSpec launch, EngineListener listener)
    : factory_(factory), scheduler_(scheduler), launch_(std::move(launch)), listener_(std::move(listener)) {}

// Cancelled results are still posted, and once `alive_` is destroyed any late channel handler
// finds its weak pointer expired and does nothing.
EngineController::~EngineController() {
  dispose();
}

// A known outcome, or a Dead engine, answers at once (posted); otherwise the caller waits, and
// only the first call boots. On a Dead engine the last error, or the disposed text, replaces a
// successful start outcome.
void EngineController::start(StartDone done) {
  if (startOutcome_ || phase_ == EnginePhase::Dead) {
    std::optional<std::string> outcome = startOutcome_ ? *startOutcome_ : std::nullopt;
    if (phase_ == EnginePhase::Dead) outcome = lastError_.value_or(std::string(kDisposedText));
    if (done) scheduler_.post([done = std::move(done), outcome] { done(outcome); });
    return;
  }
  if (done) startWaiters_.push_back(std::move(done));
  if (started_) return;
  started_ = true;
  boot();
}

// For example, StartFailed with detail "x" gives the start prefix followed by "x"; ProcessFailed
// with an empty detail gives `kProcessErrorNoMessage`.
std::string EngineController::failureText(const ChannelFailure& failure) {
  if (failure.kind == ChannelFailure::Kind::StartFailed)
    return std::string(kStartFailedPrefix) + failure.detail;
  if (failure.detail.empty()) return std::string(kProcessErrorNoMessage);
  return std::string(kProcessErrorPrefix) + failure.detail;
}

void EngineController::boot() {
  destroyChannel();
  phase_ = EnginePhase::Loading;
  // Each boot bumps the generation, so the handlers of a replaced channel, which still hold the
  // old number, ignore their late lines and failures.
  const std::uint64_t generation = ++channelGeneration_;
  std::weak_ptr<bool> alive = alive_;
  EngineChannelHandlers handlers{
      [this, alive, generation](std::string line) {
        if (alive.lock() && generation == channelGeneration_) receiveLine(line);
      },
      [this, alive, generation](const ChannelFailure& failure) {
        if (alive.lock() && generation == channelGeneration_) fail(failureText(failure));
      },
  };
  // A factory that throws or returns no channel leaves the engine Dead with the start-failed text.
  try {
    channel_ = factory_.start(launch_.arguments, std::move(handlers));
  } catch (const std::exception& error) {
    fail(std::string(kStartFailedPrefix) + error.what());
    return;
  }
  if (!channel_) {
    fail(std::string(kStartFailedPrefix) + "canale non disponibile");
    return;
  }
  startTimer_ = scheduler_.setTimeout(kHandshakeTimeoutMs, [this] {
    startTimer_.reset();
    fail(std::string(kTimeoutText));
  });
  // The "uciok" waiter is registered before "uci" is sent; when it fires, it adds the "readyok"
  // waiter and then sends "isready", so both answers are awaited in that order.
  waiters_.push_back(Waiter{"uciok", [this] {
                              waiters_.push_back(Waiter{"readyok", [this] { finishStart(std::nullopt); }});
                              channel_->send("isready");
                            }});
  channel_->send("uci");
}

// Clears the handshake timer and waiters, and records the outcome so later `start` calls answer at
// once.
void EngineController::finishStart(std::optional<std::string> error) {
  disarm(startTimer_);
  waiters_.clear();
  startOutcome_ = error;
  for (StartDone& done : std::exchange(startWaiters_, {})) {
    scheduler_.post([done = std::move(done), error] { done(error); });
  }
  if (error) return;
  phase_ = EnginePhase::Ready;
  pump();
}

// A name already set keeps its first position and only takes the new value.
void EngineController::setOption(std::string name, std::string value) {
  auto found =
      std::find_if(desired_.begin(), desired_.end(), [&](const auto& entry) { return entry.first == name; });
  if (found != desired_.end()) {
    found->second = std::move(value);
  } else {
    desired_.emplace_back(std::move(name), std::move(value));
  }
  pump();
}

// Consumed by the next sync in `pump`, which sends "ucinewgame" before "isready".
void EngineController::newGame() {
  needNewGame_ = true;
  pump();
}

// Ids count up from 1. A new search replaces any waiting one, which is cancelled, and stops the
// running one; that search's "bestmove" then lets `pump` start the new one.
int EngineController::search(SearchRequest request, ResultDone done) {
  auto job = std::make_unique<Job>();
  job->id = ++lastId_;
  job->turn = request.position.sideToMove();
  job->request = std::move(request);
  job->done = std::move(done);
  const int id = job->id;
  if (phase_ == EnginePhase::Dead) {
    cancel(std::move(job));
    return id;
  }
  if (pending_) cancel(std::move(pending_));
  pending_ = std::move(job);
  requestStop();
  emitBusy();
  pump();
  return id;
}

// The running search still ends through its "bestmove", reported as cancelled because
// `stopRequested` is set.
void EngineController::stop() {
  if (pending_) cancel(std::move(pending_));
  requestStop();
  emitBusy();
}

// Stops the timers and ends every search and wait with its cancelled result.
void EngineController::abandonWork() {
  disarm(watchdog_);
  disarm(overrunTimer_);
  disarm(startTimer_);
  if (pending_) cancel(std::move(pending_));
  if (current_) cancel(std::move(current_));
  waiters_.clear();
  // Cleared so a late "readyok" has nothing to run.
  afterReady_ = nullptr;
}

// Unlike `fail`, calls neither `onError` nor `onBusy`.
void EngineController::dispose() {
  abandonWork();
  if (!startOutcome_ && !startWaiters_.empty()) {
    startOutcome_ = std::string(kDisposedText);
    for (StartDone& done : std::exchange(startWaiters_, {})) {
      scheduler_.post([done = std::move(done)] { done(std::string(kDisposedText)); });
    }
  }
  phase_ = EnginePhase::Dead;
  destroyChannel();
}

void EngineController::pump() {
  if (phase_ != EnginePhase::Ready || !channel_) return;
  // Desired options in the order first set, a waiting request's own values winning, then the request's
  // other options in its order.
  OptionValues wanted = desired_;
  // Example: desired [Threads=1, Hash=16] and request [Hash=64, MultiPV=3] give [Threads=1,
  // Hash=64, MultiPV=3].
  if (pending_) {
    for (const auto& option : pending_->request.options) {
      auto found = std::find_if(wanted.begin(), wanted.end(),
                                [&](const auto& entry) { return entry.first == option.first; });
      if (found != wanted.end()) {
        found->second = option.second;
      } else {
        wanted.push_back(option);
      }
    }
  }
  // Only values differing from what was last sent go out; `applied_` is updated at sending, not at
  // confirmation.
  OptionValues changed;
  for (const auto& [name, value] : wanted) {
    auto applied = applied_.find(name);
    if (applied == applied_.end() || applied->second != value) changed.emplace_back(name, value);
  }
  if (!changed.empty() || needNewGame_) {
    phase_ = EnginePhase::Syncing;
    // After the "readyok", this returns to Ready and pumps again; that pass finds nothing changed
    // and starts the waiting search.
    afterReady_ = [this] {
      phase_ = EnginePhase::Ready;
      pump();
    };
    for (const auto& [name, value] : changed) {
      channel_->send(setOptionLine(name, value));
      applied_[name] = value;
    }
    if (std::exchange(needNewGame_, false)) channel_->send("ucinewgame");
    channel_->send("isready");
    return;
  }
  if (!pending_) return;
  current_ = std::move(pending_);
  phase_ = EnginePhase::Searching;
  const SearchRequest& request = current_->request;
  channel_->send(positionLine(request.position));
  channel_->send(goLine(request.go));
  deadline_ = searchDeadline(request.go, current_->turn);
  searchStartMs_ = lastLineMs_ = scheduler_.monotonicMs();
  armOverrunCheck();
  emitBusy();
}

// Due is the earlier of the total and the silence limits. Example: started at 1000 with total
// 5000, last line at 3000 with silence 1500: due is min(6000, 4500) = 4500, and at 4000 the delay
// is 500 (never below 1).
void EngineController::armOverrunCheck() {
  disarm(overrunTimer_);
  std::optional<std::int64_t> due;
  if (deadline_.totalMs) due = searchStartMs_ + *deadline_.totalMs;
  if (deadline_.silentMs)
    due = std::min(due.value_or(std::numeric_limits<std::int64_t>::max()), lastLineMs_ + *deadline_.silentMs);
  if (!due) return;
  const std::int64_t delay = std::max<std::int64_t>(1, *due - scheduler_.monotonicMs());
  overrunTimer_ = scheduler_.setTimeout(delay, [this] {
    overrunTimer_.reset();
    onOverrunCheck();
  });
}

void EngineController::onOverrunCheck() {
  if (phase_ != EnginePhase::Searching || !current_ || current_->stopRequested || current_->overrunStop)
    return;
  const std::int64_t now = scheduler_.monotonicMs();
  const bool pastTotal = deadline_.totalMs && now >= searchStartMs_ + *deadline_.totalMs;
  const bool silent = deadline_.silentMs && now >= lastLineMs_ + *deadline_.silentMs;
  if (!pastTotal && !silent) {
    // Lines arrived meanwhile: the silence is counted from the last one.
    armOverrunCheck();
    return;
  }
  // A search already replayed once after an overrun fails the engine for good.
  if (current_->overruns > 0) {
    fail(std::string(kStalledText));
    return;
  }
  // `stopRequested` stays false, so the "bestmove" this stop brings back counts as a real result.
  current_->overrunStop = true;
  channel_->send("stop");
  disarm(watchdog_);
  watchdog_ = scheduler_.setTimeout(kStopWatchdogMs, [this] {
    watchdog_.reset();
    onWatchdog();
  });
}

void EngineController::requestStop() {
  if (phase_ != EnginePhase::Searching || !current_ || current_->stopRequested) return;
  current_->stopRequested = true;
  disarm(overrunTimer_);
  // An overrun stop is already on its way; its watchdog runs on.
  if (current_->overrunStop) return;
  channel_->send("stop");
  disarm(watchdog_);
  watchdog_ = scheduler_.setTimeout(kStopWatchdogMs, [this] {
    watchdog_.reset();
    onWatchdog();
  });
}

// Oversized lines are dropped before trimming. Any non-empty line during a search resets the
// silence clock used by the overrun check.
void EngineController::receiveLine(std::string_view raw) {
  if (raw.size() > kMaxLineBytes) return;
  const std::string_view line = trimmed(raw);
  if (line.empty()) return;
  if (current_) lastLineMs_ = scheduler_.monotonicMs();
  // During the handshake, option and id lines are collected before the exact match against
  // waiters.
  if (!waiters_.empty()) {
    if (line.starts_with("option")) {
      if (auto option = parseOptionLine(line)) supported_[option->name] = std::move(*option);
    } else if (line.starts_with("id")) {
      if (auto name = parseIdNameLine(line)) idName_ = std::move(name);
    }
    auto waiter =
        std::find_if(waiters_.begin(), waiters_.end(), [&](const Waiter& w) { return w.line == line; });
    if (waiter != waiters_.end()) {
      std::function<void()> satisfied = std::move(waiter->satisfied);
      waiters_.erase(waiter);
      satisfied();
      return;
    }
  }
  // A "readyok" that no waiter took runs the pending sync continuation once.
  if (line == "readyok") {
    if (auto action = std::exchange(afterReady_, nullptr)) action();
    return;
  }
  if (line.starts_with("bestmove")) {
    onBestMove(line);
    return;
  }
  if (line.starts_with("info")) onInfo(line);
}

void EngineController::onInfo(std::string_view line) {
  // Filtered before parsing: engines send many of these.
  if (phase_ != EnginePhase::Searching || !current_ || current_->stopRequested) return;
  std::optional<EngineInfo> info = parseInfoLine(line);
  // Only exact scores (no bound) that come with a depth reach the receiver.
  if (!info || !info->score || !info->depth || info->score->bound != RawScore::Bound::None) return;
  const double multipv = info->multipv.value_or(1);
  if (multipv < 1 || multipv > kMaxMultiPv) return;
  const Job& job = *current_;
  if (!job.request.onInfo) return;
  SearchInfo accepted;
  accepted.depth = wholeCount(*info->depth);
  if (info->seldepth) accepted.seldepth = wholeCount(*info->seldepth);
  accepted.multipv = wholeCount(multipv);
  accepted.score = scoreFromSideToMove(*info->score, job.turn);
  accepted.nodes = info->nodes;
  accepted.nps = info->nps;
  accepted.time = info->time;
  if (info->pv) accepted.pv = std::move(*info->pv);
  // The receiver may start another search; the job is not touched after this call.
  std::function<void(const SearchInfo&)> onInfo = job.request.onInfo;
  onInfo(accepted);
}

// The job leaves `current_` before delivery, and `pump` runs before `onBusy`, so a waiting search
// is already started when busy is reported. An unparsable line gives a result without a best move.
void EngineController::onBestMove(std::string_view line) {
  if (!current_) return;
  disarm(watchdog_);
  disarm(overrunTimer_);
  const std::optional<BestMove> best = parseBestMoveLine(line);
  std::unique_ptr<Job> job = std::move(current_);
  phase_ = EnginePhase::Ready;
  SearchResult result{job->stopRequested};
  if (best) {
    result.bestMove = best->move;
    result.ponder = best->ponder;
  }
  deliver(*job, std::move(result));
  pump();
  emitBusy();
}

void EngineController::onWatchdog() {
  if (!current_) return;
  // The engine ignored "stop": start a fresh one; the waiting search survives and runs there. A search
  // stopped only for overrunning its deadline was never superseded: it runs again, unless another waits.
  std::unique_ptr<Job> stuck = std::move(current_);
  if (stuck->overrunStop && !stuck->stopRequested && !pending_) {
    stuck->overrunStop = false;
    ++stuck->overruns;
    pending_ = std::move(stuck);
  } else {
    cancel(std::move(stuck));
  }
  // The fresh process starts with default options and a new game, so everything is sent again;
  // `startOutcome_` is reset so `start` callers wait for the new handshake.
  disarm(overrunTimer_);
  destroyChannel();
  applied_.clear();
  needNewGame_ = true;
  afterReady_ = nullptr;
  startOutcome_.reset();
  boot();
}

// Runs only once: after the first failure the phase is Dead. Start waiters hear the message only
// if the handshake had not yet ended.
void EngineController::fail(std::string message) {
  if (phase_ == EnginePhase::Dead) return;
  abandonWork();
  phase_ = EnginePhase::Dead;
  lastError_ = message;
  destroyChannel();
  if (!startOutcome_) {
    startOutcome_ = message;
    for (StartDone& done : std::exchange(startWaiters_, {})) {
      scheduler_.post([done = std::move(done), message] { done(message); });
    }
  }
  if (listener_.onError) listener_.onError(message);
  emitBusy();
}

void EngineController::cancel(std::unique_ptr<Job> job) {
  job->stopRequested = true;
  deliver(*job, SearchResult{true});
}

// `done` is moved out, so a second delivery for the same job does nothing.
void EngineController::deliver(Job& job, SearchResult result) {
  if (!job.done) return;
  scheduler_.post(
      [done = std::move(job.done), result = std::move(result)]() mutable { done(std::move(result)); });
}

// The generation is bumped before `terminate`, so any handler call made during termination is
// ignored.
void EngineController::destroyChannel() {
  if (!channel_) return;
  ++channelGeneration_;
  std::unique_ptr<EngineChannel> channel = std::move(channel_);
  channel->terminate();
}

void EngineController::disarm(std::optional<game::TimerId>& timer) {
  if (timer) scheduler_.cancel(*timer);
  timer.reset();
}

void EngineController::emitBusy() {
  if (listener_.onBusy) listener_.onBusy(busy());
}

}  // namespace quorvel::engine
