/*
 * Downloads one game, or a user's recent games, from Lichess or Chess.com through an HttpClient,
 * and reports the outcome through a Done callback that finish calls. start checks the target and
 * either sends the first request or schedules a failure on a zero-delay timer. Each request arms a
 * timeout timer, which the answer stops. Chess.com needs a chain: first the archive list, then one
 * month at a time until enough games are collected. Every callback locks a weak pointer taken from
 * self_ and does nothing once that has expired.
 */
#include "io/game_download.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "game/pgn_utf8.h"

namespace quorvel::io {
namespace {

constexpr std::string_view kAcceptPgn = "application/x-chess-pgn";
constexpr std::string_view kAcceptJson = "application/json";

constexpr std::string_view kTooManyRequestsText =
    "Troppe richieste: il servizio ha imposto un limite. Riprova tra circa un minuto.";
constexpr std::string_view kChesscomGameText =
    "Chess.com non offre un'API pubblica per scaricare una partita dal suo link. Inserisci il nome "
    "utente per vedere le ultime partite, oppure incolla il PGN a mano (Condividi → PGN).";
constexpr std::string_view kChesscomUnreachableText =
    "Impossibile contattare Chess.com: controlla la connessione di rete. Alternativa: su Chess.com apri la "
    "partita, scegli Condividi → PGN, copialo e incollalo nel riquadro PGN.";
constexpr std::string_view kLichessUnreachableText =
    "Impossibile contattare Lichess: controlla la connessione di rete.";
constexpr std::string_view kUnexpectedPrefix = "Errore imprevisto: ";

bool isSuccess(int status) {
  return status >= 200 && status < 300;
}

std::string inQuotes(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

// Answers are read as UTF-8; ill-formed bytes become U+FFFD, as the PGN reader reads them.
std::string asUtf8(std::string body) {
  // A valid body is returned as it is; only an ill-formed one is rebuilt.
  if (game::isValidUtf8(body)) return body;
  return game::repairUtf8(body);
}

// A JSON object's member as a list; missing or of another kind counts as empty. None when the text is
// not a JSON object.
std::optional<nlohmann::json> listMember(const std::string& body, std::string_view member) {
  // With exceptions turned off, bad JSON gives a discarded value, so malformed text gives none
  // instead of throwing.
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  auto found = parsed.find(member);
  // An object without the member, or with a non-list value there, gives an empty list, so the
  // caller sees no entries rather than an error.
  if (found == parsed.end() || !found->is_array()) return nlohmann::json::array();
  return std::move(*found);
}

// Allowed in the tail of a month URL: '/' is allowed, but '%', '?', '#' and ':' are not.
bool isPlainPathCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '/';
}

}  // namespace

// Keeps letters, digits and '-', '.', '_', '~', and writes every other byte as %XX in upper case.
// A space becomes %20, and a two-byte UTF-8 character becomes two escapes.
std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

GameDownload::GameDownload(HttpClient& http, Timers& timers, OnlineOrigins origins)
    : http_(&http), timers_(&timers), origins_(std::move(origins)) {}

GameDownload::~GameDownload() {
  clearRequest();
}

bool GameDownload::start(const ImportTarget& target, int count, Done done) {
  // Returns false and changes nothing while a download is running or when no callback is given.
  // The count is clamped to the allowed range before any request.
  if (running() || !done) return false;
  done_ = std::move(done);
  collected_.clear();
  months_.clear();
  count_ = std::clamp(count, kMinGameCount, kMaxGameCount);
  if (const auto* game = std::get_if<GameTarget>(&target)) {
    site_ = game->site;
    // Chess.com game links, and Lichess ids that fail the check, end in a failure scheduled on a
    // zero-delay timer, with the message captured by value.
    if (game->site == Site::Chesscom || !isLichessGameId(game->id)) {
      // Reported from the loop, so that `done` never runs inside `start`.
      const std::string message = game->site == Site::Chesscom
                                      ? std::string(kChesscomGameText)
                                      : std::string(kUnexpectedPrefix) + "identificativo non valido.";
      timerId_ = timers_->start(0, [self = std::weak_ptr(self_), message] {
        if (auto alive = self.lock()) (*alive)->fail(message);
      });
      return true;
    }
    // Only up to the first eight characters of the id go into the URL.
    lichessGame(game->id.substr(0, 8));
    return true;
  }
  const auto& user = std::get<UserTarget>(target);
  site_ = user.site;
  if (!isValidUserName(user.name)) {
    timerId_ = timers_->start(0, [self = std::weak_ptr(self_)] {
      if (auto alive = self.lock()) (*alive)->fail("Non è né un URL di partita né un nome utente valido.");
    });
    return true;
  }
  if (user.site == Site::Lichess)
    lichessUser(user.name, count_);
  else
    chesscomUser(user.name, count_);
  return true;
}

void GameDownload::cancel() {
  // Does nothing when idle; otherwise the request and timer are dropped and Done receives
  // DownloadCancelled.
  if (!running()) return;
  finish(DownloadCancelled{});
}

void GameDownload::clearRequest() {
  // Each id or flag is reset as it is stopped, so a second call finds nothing to stop.
  if (timerId_ != 0) timers_->stop(std::exchange(timerId_, 0));
  if (requestOpen_) {
    requestOpen_ = false;
    http_->cancel(requestId_);
  }
}

void GameDownload::finish(DownloadOutcome outcome) {
  clearRequest();
  // Done is moved out and the state cleared before it runs, so the callback may start another
  // download without meeting the old callback or games.
  Done done = std::move(done_);
  done_ = nullptr;
  collected_.clear();
  months_.clear();
  if (done) done(std::move(outcome));
}

void GameDownload::request(std::string url, std::string_view accept,
                           std::function<void(HttpResponse)> onAnswer) {
  HttpRequest request{.url = std::move(url),
                      .header = HttpHeader{"Accept", std::string(accept)},
                      // The import's own timer decides; the client's is only a backstop.
                      .timeoutMs = kRequestTimeoutMs + 5000,
                      .maxBodyBytes = kMaxAnswerBytes};
  std::weak_ptr<GameDownload*> self = self_;
  requestOpen_ = true;
  // The answer clears the open flag and stops the timeout first. It then turns transport failures,
  // 429 and oversized bodies into messages. Only a body that passes those checks, repaired to
  // UTF-8, reaches onAnswer.
  requestId_ = http_->get(std::move(request), [self, onAnswer = std::move(onAnswer)](HttpOutcome outcome) {
    auto alive = self.lock();
    if (!alive) return;
    GameDownload& download = **alive;
    download.requestOpen_ = false;
    if (download.timerId_ != 0) download.timers_->stop(std::exchange(download.timerId_, 0));
    const std::string_view site = siteName(download.site_);
    if (auto* failure = std::get_if<HttpFailure>(&outcome)) {
      switch (failure->kind) {
        case HttpFailure::Kind::TimedOut:
          download.fail(std::string(site) + " non ha risposto entro " +
                        std::to_string(kRequestTimeoutMs / 1000) + " s: riprova.");
          return;
        case HttpFailure::Kind::TooLarge:
          download.fail("La risposta di " + std::string(site) + " è troppo grande (oltre " +
                        std::to_string(kMaxAnswerBytes / (1024 * 1024)) + " MB).");
          return;
        case HttpFailure::Kind::Refused:
          download.fail(std::string(kUnexpectedPrefix) + "indirizzo non consentito.");
          return;
        case HttpFailure::Kind::Network:
          download.fail(std::string(download.site_ == Site::Chesscom ? kChesscomUnreachableText
                                                                     : kLichessUnreachableText));
          return;
      }
    }
    auto& response = std::get<HttpResponse>(outcome);
    if (response.status == 429) {
      download.fail(std::string(kTooManyRequestsText));
      return;
    }
    // This gives the same message as a TooLarge failure; the figure is kMaxAnswerBytes divided by
    // 1024×1024.
    if (response.body.size() > kMaxAnswerBytes) {
      download.fail("La risposta di " + std::string(site) + " è troppo grande (oltre " +
                    std::to_string(kMaxAnswerBytes / (1024 * 1024)) + " MB).");
      return;
    }
    response.body = asUtf8(std::move(response.body));
    onAnswer(std::move(response));
  });
  if (!requestOpen_) return;  // a client that answered at once (it should not)
  // The fired timer clears its own id before failing, so nothing later tries to stop it again.
  timerId_ = timers_->start(kRequestTimeoutMs, [self] {
    auto alive = self.lock();
    if (!alive) return;
    GameDownload& download = **alive;
    download.timerId_ = 0;
    download.fail(std::string(siteName(download.site_)) + " non ha risposto entro " +
                  std::to_string(kRequestTimeoutMs / 1000) + " s: riprova.");
  });
}

void GameDownload::lichessGame(const std::string& id) {
  request(origins_.lichess + "/game/export/" + percentEncode(id) + "?clocks=false&evals=false", kAcceptPgn,
          [this](HttpResponse response) {
            // 401 and 403 get their own message about private games. An answer with no game is a
            // failure too, and only the first game is kept.
            if (response.status == 404) return fail("Partita non trovata, oppure privata o non esportabile.");
            if (response.status == 401 || response.status == 403) {
              return fail("La partita è privata: non può essere scaricata.");
            }
            if (!isSuccess(response.status)) {
              return fail("Lichess ha risposto con errore " + std::to_string(response.status) + ".");
            }
            std::vector<std::string> games = splitPgnGames(response.body);
            if (games.empty()) return fail("Lichess non ha restituito nessuna partita.");
            finish(DownloadedGames{{summarizeGame(std::move(games.front()))}});
          });
}

void GameDownload::lichessUser(const std::string& name, int count) {
  // max asks for `count` games, and every game in the answer is summarised.
  request(origins_.lichess + "/api/games/user/" + percentEncode(name) + "?max=" + std::to_string(count) +
              "&clocks=false&evals=false",
          kAcceptPgn, [this, name](HttpResponse response) {
            if (response.status == 404) return fail("Utente Lichess " + inQuotes(name) + " non trovato.");
            if (!isSuccess(response.status)) {
              return fail("Lichess ha risposto con errore " + std::to_string(response.status) + ".");
            }
            DownloadedGames result;
            for (std::string& text : splitPgnGames(response.body))
              result.games.push_back(summarizeGame(std::move(text)));
            if (result.games.empty()) return fail("Nessuna partita trovata per " + inQuotes(name) + ".");
            finish(std::move(result));
          });
}

void GameDownload::chesscomUser(const std::string& name, int count) {
  chesscomName_ = name;
  count_ = count;
  // Only ASCII letters are lowered, and only for the URL; messages use chesscomName_, the name as
  // it was typed.
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  const std::string archivePath = origins_.chesscomApi + "/pub/player/" + percentEncode(lower) + "/games/";
  request(archivePath + "archives", kAcceptJson, [this, archivePath](HttpResponse response) {
    if (response.status == 404) return fail("Utente Chess.com " + inQuotes(chesscomName_) + " non trovato.");
    if (!isSuccess(response.status)) {
      return fail("Chess.com ha risposto con errore " + std::to_string(response.status) + ".");
    }
    const auto archives = listMember(response.body, "archives");
    if (!archives) return fail(std::string(kUnexpectedPrefix) + "risposta di Chess.com non leggibile.");
    for (const auto& entry : *archives) {
      if (!entry.is_string()) continue;
      const std::string& url = entry.get_ref<const std::string&>();
      // Only the player's own months on the API origin; anything else in the list is not followed.
      const std::string_view month = std::string_view(url).substr(std::min(url.size(), archivePath.size()));
      if (!url.starts_with(archivePath) || month.empty() || month.find("..") != std::string_view::npos ||
          !std::all_of(month.begin(), month.end(), isPlainPathCharacter)) {
        continue;
      }
      months_.push_back(url);
    }
    nextChesscomMonth();
  });
}

void GameDownload::nextChesscomMonth() {
  // Ends when enough games are collected or no months remain; ending with none collected is a
  // failure.
  if (static_cast<int>(collected_.size()) >= count_ || months_.empty()) {
    if (collected_.empty()) return fail("Nessuna partita trovata per " + inQuotes(chesscomName_) + ".");
    return finish(DownloadedGames{std::move(collected_)});
  }
  // Months are taken from the end of the list, one request at a time, and each answer calls this
  // again.
  std::string url = std::move(months_.back());
  months_.pop_back();
  request(std::move(url), kAcceptJson, [this](HttpResponse response) {
    if (!isSuccess(response.status)) {
      return fail("Chess.com ha risposto con errore " + std::to_string(response.status) + ".");
    }
    const auto games = listMember(response.body, "games");
    if (!games) return fail(std::string(kUnexpectedPrefix) + "risposta di Chess.com non leggibile.");
    // A month's games are read from last to first and reading stops when the count is reached, so
    // at most count_ games are kept. Entries that are not objects, or lack a string pgn, are
    // skipped.
    for (auto game = games->rbegin(); game != games->rend(); ++game) {
      if (static_cast<int>(collected_.size()) >= count_) break;
      if (!game->is_object()) continue;
      auto pgn = game->find("pgn");
      if (pgn == game->end() || !pgn->is_string()) continue;
      collected_.push_back(summarizeGame(pgn->get<std::string>()));
    }
    nextChesscomMonth();
  });
}

}  // namespace quorvel::io
