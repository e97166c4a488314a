#pragma once
// Downloads the games of an import target: one Lichess game, or the most recent games of a Lichess or
// Chess.com player (Chess.com through its monthly archives, newest month first). Requests run one after
// another; each is aborted after 15 s or when the user cancels, whichever comes first. Every address is
// built from checked parts and escaped; the monthly archive addresses a Chess.com answer lists are used
// only when they lie under the player's own archive path on the Chess.com API origin.
//
// Outcomes: the games (a single game for a game address), the user's cancellation, or an Italian message.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "io/game_summary.h"
#include "io/http_client.h"
#include "io/import_target.h"

namespace quorvel::io {

inline constexpr std::int64_t kRequestTimeoutMs = 15000;
// An answer larger than this is refused (a month of a busy player's games stays well below it).
inline constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;

struct DownloadCancelled {};
struct DownloadFailed {
  std::string message;
};
struct DownloadedGames {
  std::vector<GameSummary> games;
};
using DownloadOutcome = std::variant<DownloadedGames, DownloadCancelled, DownloadFailed>;

// Percent-encodes every byte but the unreserved characters A–Z a–z 0–9 - . _ ~.
std::string percentEncode(std::string_view text);

class GameDownload {
 public:
  using Done = std::function<void(DownloadOutcome)>;

  // Both ports must outlive this object.
  GameDownload(HttpClient& http, Timers& timers, OnlineOrigins origins);
  GameDownload(const GameDownload&) = delete;
  GameDownload& operator=(const GameDownload&) = delete;
  ~GameDownload();

  bool running() const { return done_ != nullptr; }
  // Refused (false, `done` never called) while a download runs. `done` is called exactly once, never
  // before this returns. A Chess.com game target fails at once with the service's explanation.
  bool start(const ImportTarget& target, int count, Done done);
  // Aborts the request under way; `done` hears the cancellation at once. Nothing when idle.
  void cancel();

 private:
  struct Step;
  void request(std::string url, std::string_view accept, std::function<void(HttpResponse)> onAnswer);
  void finish(DownloadOutcome outcome);
  void fail(std::string message) { finish(DownloadFailed{std::move(message)}); }
  void clearRequest();

  void lichessGame(const std::string& id);
  void lichessUser(const std::string& name, int count);
  void chesscomUser(const std::string& name, int count);
  void nextChesscomMonth();

  HttpClient* http_;
  Timers* timers_;
  OnlineOrigins origins_;
  Done done_;
  Site site_ = Site::Lichess;
  HttpRequestId requestId_ = 0;
  Timers::Id timerId_ = 0;
  bool requestOpen_ = false;
  // The Chess.com walk.
  std::string chesscomName_;
  int count_ = 0;
  std::vector<std::string> months_;
  std::vector<GameSummary> collected_;
  std::shared_ptr<GameDownload*> self_ = std::make_shared<GameDownload*>(this);
};

}  // namespace quorvel::io
