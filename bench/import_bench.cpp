// A player's 100 recent games turned into the import list: from the answer's text alone, and through the
// whole download path (the libsoup client fetching from a server on loopback, then the same parsing).

#include <benchmark/benchmark.h>
#include <libsoup/soup.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "core/online/scheduler_timers.h"
#include "host/app/glib_scheduler.h"
#include "host/app/soup_http_client.h"
#include "io/game_download.h"

namespace {

using namespace quorvel;

// The first 100 games of the sample, as one answer of the user-games endpoint.
std::string hundredGames() {
  // The sample's path is built at compile time from QUORVEL_SHARED_DIR, and the whole file is read
  // in binary mode so its line endings stay as they are.
  std::ifstream in(QUORVEL_SHARED_DIR "/data/pgn/lichess-sample.pgn", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto games = io::splitPgnGames(text.str());
  std::string answer;
  // Each game is followed by blank lines so the 100 games sit in one text, as in a single answer;
  // if the sample holds fewer than 100 games, all of them are taken.
  for (std::size_t i = 0; i < 100 && i < games.size(); ++i) answer += games[i] + "\n\n\n";
  return answer;
}

void BM_ParseRecentGames100(benchmark::State& state) {
  // The answer is built once, outside the timed loop, so reading the sample file is not part of
  // the measured time.
  const std::string answer = hundredGames();
  std::size_t count = 0;
  for (auto _ : state) {
    std::vector<io::GameSummary> list;
    for (std::string& text : io::splitPgnGames(answer)) list.push_back(io::summarizeGame(std::move(text)));
    count = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["games"] = static_cast<double>(count);
  state.counters["answerBytes"] = static_cast<double>(answer.size());
}

// The handler answers every request with status 200 and the same text. SOUP_MEMORY_STATIC makes
// libsoup use the string's buffer as it is, so the string must outlive the server.
void serveGames(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
  const auto* answer = static_cast<const std::string*>(data);
  soup_server_message_set_status(msg, 200, nullptr);
  soup_server_message_set_response(msg, "application/x-chess-pgn", SOUP_MEMORY_STATIC, answer->data(),
                                   answer->size());
}

void BM_DownloadRecentGames100Loopback(benchmark::State& state) {
  const std::string answer = hundredGames();
  SoupServer* server = soup_server_new(nullptr, nullptr);
  // The const_cast is needed only because the handler's user data is a gpointer; serveGames reads
  // the string through a const pointer.
  soup_server_add_handler(server, nullptr, &serveGames, const_cast<std::string*>(&answer), nullptr);
  // Port 0 lets the system choose a free port, which is read back from the server's URIs below.
  soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
  GSList* uris = soup_server_get_uris(server);
  const std::string origin =
      "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  {
    // The client-side objects live in this block, so they are destroyed before the server is
    // disconnected and released.
    host::LogicGate gate;
    host::GlibScheduler scheduler(gate);
    core::SchedulerTimers timers(scheduler);
    host::SoupHttpClient http({origin}, scheduler);
    io::GameDownload download(http, timers, io::OnlineOrigins{origin, origin, origin});
    std::size_t count = 0;
    for (auto _ : state) {
      std::optional<io::DownloadOutcome> outcome;
      // The outcome arrives through the GLib main loop, so the next line iterates the default
      // context until the callback has filled `outcome`.
      download.start(io::UserTarget{io::Site::Lichess, "anna"}, 50,
                     [&](io::DownloadOutcome o) { outcome = std::move(o); });
      while (!outcome) g_main_context_iteration(nullptr, TRUE);
      // If the outcome is not DownloadedGames, std::get throws and the benchmark run ends.
      count = std::get<io::DownloadedGames>(*outcome).games.size();
    }
    state.counters["games"] = static_cast<double>(count);
  }
  soup_server_disconnect(server);
  g_object_unref(server);
}

}  // namespace

BENCHMARK(BM_ParseRecentGames100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Real time is measured because most of each round is spent waiting on the loopback socket and the
// main loop, not on this thread's CPU.
BENCHMARK(BM_DownloadRecentGames100Loopback)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
