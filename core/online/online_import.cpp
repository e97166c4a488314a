/*
 * Drives the online import box: parses the typed input, runs one GameDownload at a time, and lists
 * the games from a user download or opens a single game at once. Outcomes reach the box's message
 * line through `show`, which emits the change event. Opening joins the PGN texts and hands them to
 * the host's import, with `opening_` set until that import reports back. Callbacks hold a weak
 * pointer to `self_`, so they do nothing once the box is gone.
 */
#include "core/online/online_import.h"

#include <utility>

namespace quorvel::core {

OnlineImport::OnlineImport(PageServiceHost& host, HttpClient& http, Scheduler& scheduler,
                           io::OnlineOrigins origins)
    : host_(&host), timers_(scheduler), origins_(std::move(origins)), download_(http, timers_, origins_) {}

std::string OnlineImport::placeholder() const {
  return "URL della partita (" + io::originHost(origins_.lichess) + "/…) oppure nome utente";
}

void OnlineImport::show(std::string text, bool error) {
  message_ = std::move(text);
  messageIsError_ = error;
  events_.emit(kChangeEvent);
}

void OnlineImport::download(std::string_view input, std::string_view siteKey, std::optional<double> count) {
  if (download_.running()) return;
  // The earlier list is dropped before the input is read, so even invalid input leaves no games
  // listed.
  games_.clear();
  // An unknown site key falls back to Lichess.
  const io::Site site = io::siteFromKey(siteKey).value_or(io::Site::Lichess);
  auto read = io::readImportInput(input, site, origins_);
  if (auto* error = std::get_if<io::ImportInputError>(&read)) {
    show(error->message, true);
    return;
  }
  const io::ImportTarget& target = std::get<io::ImportTarget>(read);
  // A single-game target opens when it arrives; any other target fills the list.
  const bool singleGame = std::holds_alternative<io::GameTarget>(target);
  download_.start(target, io::clampGameCount(count),
                  [self = std::weak_ptr(self_), singleGame](io::DownloadOutcome outcome) {
                    if (auto alive = self.lock()) (*alive)->finished(std::move(outcome), singleGame);
                  });
  show(std::string(kDownloadRunningText), false);
}

void OnlineImport::cancel() {
  // The download's callback reports the cancellation.
  download_.cancel();
}

void OnlineImport::finished(io::DownloadOutcome outcome, bool singleGame) {
  if (std::holds_alternative<io::DownloadCancelled>(outcome)) {
    show(std::string(kDownloadCancelledText), false);
    return;
  }
  if (auto* failed = std::get_if<io::DownloadFailed>(&outcome)) {
    show(failed->message, true);
    return;
  }
  auto& games = std::get<io::DownloadedGames>(outcome).games;
  // A single game is opened directly and never stored in `games_`, which stays empty after the
  // clear above.
  if (singleGame) {
    std::vector<std::string> texts;
    for (const io::GameSummary& game : games) texts.push_back(game.pgn);
    openTexts(std::move(texts));
    return;
  }
  games_ = std::move(games);
  show(std::to_string(games_.size()) + " partite trovate.", false);
}

bool OnlineImport::open(std::optional<std::size_t> index) {
  if (download_.running() || opening_ || games_.empty()) return false;
  // An index past the end is refused; no index means every listed game.
  if (index && *index >= games_.size()) return false;
  std::vector<std::string> texts;
  if (index) {
    texts.push_back(games_[*index].pgn);
  } else {
    for (const io::GameSummary& game : games_) texts.push_back(game.pgn);
  }
  openTexts(std::move(texts));
  return true;
}

void OnlineImport::openTexts(std::vector<std::string> texts) {
  std::string joined;
  for (const std::string& text : texts) {
    // Games are joined with one blank line between them, e.g. three texts become A, blank line, B,
    // blank line, C.
    if (!joined.empty()) joined += "\n\n";
    joined += text;
  }
  const std::size_t count = texts.size();
  opening_ = true;
  std::weak_ptr<OnlineImport*> self = self_;
  auto progress = [self](std::size_t done, std::size_t total) {
    auto alive = self.lock();
    // Progress is shown only for more than one game; a single game jumps straight to the final
    // message.
    if (alive && total > 1)
      (*alive)->show("Import: " + std::to_string(done) + "/" + std::to_string(total), false);
  };
  host_->importPgn(joined, progress, std::nullopt, [self, count](std::optional<std::string> error) {
    auto alive = self.lock();
    if (!alive) return;
    OnlineImport& box = **alive;
    // Cleared before the message is emitted, so listeners of the change event already see the box
    // free to open again.
    box.opening_ = false;
    if (error) {
      box.show(std::move(*error), true);
    } else if (count > 1) {
      box.show("Aperta la prima partita, altre " + std::to_string(count - 1) + " in archivio.", false);
    } else {
      box.show("Partita aperta in analisi.", false);
    }
  });
}

}  // namespace quorvel::core
