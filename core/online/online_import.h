#pragma once
// The online import box: reads what the user typed, downloads the game or the player's recent games, keeps
// the list of the last user download, and opens one game or all of them through the game flow's PGN
// import (the first opens, the others go to the archive). One download at a time; every outcome ends in
// the box's message line, and the current game changes only through a successful import.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/online/scheduler_timers.h"
#include "core/ports/http_client.h"
#include "core/seams/page_service_host.h"
#include "io/game_download.h"

namespace quorvel::core {

inline constexpr std::string_view kDownloadRunningText = "Download in corso…";
inline constexpr std::string_view kDownloadCancelledText = "Download annullato.";

class OnlineImport {
 public:
  // Emitted whenever anything the box shows changed.
  static constexpr std::string_view kChangeEvent = "change";
  using Events = game::EventChannel<>;

  // Everything must outlive this object.
  OnlineImport(PageServiceHost& host, HttpClient& http, Scheduler& scheduler, io::OnlineOrigins origins = {});

  Events& events() { return events_; }
  bool downloading() const { return download_.running(); }
  bool opening() const { return opening_; }
  const std::string& message() const { return message_; }
  bool messageIsError() const { return messageIsError_; }
  const std::vector<io::GameSummary>& games() const { return games_; }
  const io::OnlineOrigins& origins() const { return origins_; }
  // The field's placeholder: "URL della partita (" + the Lichess host + "/…) oppure nome utente".
  std::string placeholder() const;

  // `siteKey` ("lichess" or "chesscom") is used for a bare user name; `count` is the field's number
  // (none when empty or not a number). Nothing while a download runs.
  void download(std::string_view input, std::string_view siteKey, std::optional<double> count);
  void cancel();
  // Opens the listed game at `index`, or every listed game; false for an index not listed or while a
  // download or an opening runs.
  bool open(std::optional<std::size_t> index);

 private:
  void finished(io::DownloadOutcome outcome, bool singleGame);
  void openTexts(std::vector<std::string> texts);
  void show(std::string text, bool error);

  PageServiceHost* host_;
  SchedulerTimers timers_;
  io::OnlineOrigins origins_;
  io::GameDownload download_;
  Events events_;
  std::string message_;
  bool messageIsError_ = false;
  bool opening_ = false;
  std::vector<io::GameSummary> games_;
  std::shared_ptr<OnlineImport*> self_ = std::make_shared<OnlineImport*>(this);
};

}  // namespace quorvel::core
