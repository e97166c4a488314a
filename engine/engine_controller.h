#pragma once
// Owns one engine and the whole UCI conversation with it: the handshake, the options, at most one search
// running and one waiting, stops of superseded searches, the restart of an engine that ignores "stop",
// and a single terminal `dead` state with the user's message when the engine fails.
//
// A search that overruns its deadline (see search_deadline.h) is asked to stop; its best move so far is
// its result. An engine that does not answer that stop either is replaced, and the same search runs
// again on the fresh engine, once: a second overrun of the same search fails the engine.
//
// Every search ends in exactly one result, delivered later on the logic thread (never inside the call
// that produced it): from its "bestmove", or as cancelled when it is superseded, stopped, or the engine
// fails or is disposed. Engine output is outside input: lines longer than `kMaxLineBytes` are dropped.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chess/score.h"
#include "engine/engine_channel.h"
#include "engine/search_deadline.h"
#include "engine/search_position.h"
#include "engine/uci_messages.h"
#include "game/timed_scheduler.h"

namespace quorvel::engine {

enum class EnginePhase { Loading, Ready, Syncing, Searching, Dead };

struct SearchInfo {
  int depth = 0;
  std::optional<int> seldepth;
  int multipv = 1;
  chess::Score score;
  std::optional<double> nodes, nps, time;
  std::vector<std::string> pv;
};

struct SearchResult {
  bool cancelled = false;
  std::optional<std::string> bestMove;
  std::optional<std::string> ponder;
};

// Option name -> value as sent, in the order given.
using OptionValues = std::vector<std::pair<std::string, std::string>>;

struct SearchRequest {
  SearchPosition position;
  SearchLimits go;
  OptionValues options;
  std::function<void(const SearchInfo&)> onInfo;
};

struct EngineListener {
  // After every search, stop, search start and end, and failure.
  std::function<void(bool busy)> onBusy;
  // The engine failed for good; the text is the user's message.
  std::function<void(const std::string& message)> onError;
};

// How the engine is started: its argument vector and the name it announced itself with, once known.
struct EngineLaunchSpec {
  std::vector<std::string> arguments;
};

class EngineController {
 public:
  static constexpr std::int64_t kHandshakeTimeoutMs = 120000;
  static constexpr std::int64_t kStopWatchdogMs = 4000;
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  // Error texts.
  static constexpr std::string_view kStartFailedPrefix = "Impossibile avviare il processo di Quorvel: ";
  static constexpr std::string_view kTimeoutText =
      "Timeout: Quorvel non risponde (caricamento WASM fallito?).";
  static constexpr std::string_view kProcessErrorPrefix = "Errore del processo di Quorvel: ";
  static constexpr std::string_view kProcessErrorNoMessage =
      "Errore del processo di Quorvel (file non trovato o formato non supportato?)";
  static constexpr std::string_view kStalledText = "Quorvel non conclude la ricerca e non risponde a «stop».";

  // The text the user reads for a channel's failure.
  static std::string failureText(const ChannelFailure& failure);

  using StartDone = std::function<void(std::optional<std::string> error)>;
  using ResultDone = std::function<void(SearchResult)>;

  // Nothing starts until `start`. The factory and scheduler must outlive the controller.
  EngineController(EngineChannelFactory& factory, game::TimedScheduler& scheduler, EngineLaunchSpec launch,
                   EngineListener listener = {});
  ~EngineController();
  EngineController(const EngineController&) = delete;
  EngineController& operator=(const EngineController&) = delete;

  // Begins the start-up on the first call; every call hears the outcome once (later, on the logic thread).
  void start(StartDone done = {});
  void setOption(std::string name, std::string value);
  void newGame();
  // Returns the search's id at once; `done` hears the result later, exactly once.
  int search(SearchRequest request, ResultDone done);
  void stop();
  // Cancels everything; phase `dead`; no event.
  void dispose();

  EnginePhase phase() const { return phase_; }
  bool busy() const { return current_ != nullptr || pending_ != nullptr; }
  const std::map<std::string, EngineOption, std::less<>>& supportedOptions() const { return supported_; }
  // What the engine called itself ("id name"), if it said.
  const std::optional<std::string>& idName() const { return idName_; }

  // One output line of the engine, as the channel hands it over.
  void receiveLine(std::string_view line);

 private:
  struct Job {
    int id = 0;
    SearchRequest request;
    char turn = 'w';
    bool stopRequested = false;
    // Stopped because it overran its deadline: its result still counts.
    bool overrunStop = false;
    int overruns = 0;
    ResultDone done;
  };
  struct Waiter {
    std::string line;
    std::function<void()> satisfied;
  };

  void boot();
  void handshakeStep(int step);
  void finishStart(std::optional<std::string> error);
  void pump();
  void requestStop();
  void onBestMove(std::string_view line);
  void onInfo(std::string_view line);
  void onWatchdog();
  void armOverrunCheck();
  void onOverrunCheck();
  void fail(std::string message);
  void abandonWork();
  void cancel(std::unique_ptr<Job> job);
  void deliver(Job& job, SearchResult result);
  void destroyChannel();
  void disarm(std::optional<game::TimerId>& timer);
  void emitBusy();

  EngineChannelFactory& factory_;
  game::TimedScheduler& scheduler_;
  EngineLaunchSpec launch_;
  EngineListener listener_;

  std::unique_ptr<EngineChannel> channel_;
  std::uint64_t channelGeneration_ = 0;
  EnginePhase phase_ = EnginePhase::Loading;
  std::unique_ptr<Job> current_;
  std::unique_ptr<Job> pending_;
  int lastId_ = 0;
  std::map<std::string, EngineOption, std::less<>> supported_;
  std::optional<std::string> idName_;
  OptionValues desired_;
  std::map<std::string, std::string, std::less<>> applied_;
  bool needNewGame_ = false;
  std::function<void()> afterReady_;
  bool started_ = false;
  std::optional<std::optional<std::string>> startOutcome_;
  std::optional<std::string> lastError_;
  std::vector<StartDone> startWaiters_;
  std::optional<game::TimerId> startTimer_;
  std::optional<game::TimerId> watchdog_;
  std::optional<game::TimerId> overrunTimer_;
  SearchDeadline deadline_;
  std::int64_t searchStartMs_ = 0;
  std::int64_t lastLineMs_ = 0;
  std::vector<Waiter> waiters_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel::engine
