// Answers of the online game services (Lichess PGN, Chess.com JSON), as the online import box downloads
// and opens them. The input is the typed text, the site key and the game count on the first three lines,
// then the answers separated by the byte 0x1e, each a status line and a body. Every request must stay on
// the services' origins, and an opened download must reach the controller's import.

#include <charconv>
#include <string>

#include "core/assembly/app_core.h"
#include "core/online/online_import.h"
#include "fuzz_support.h"
#include "stored_values.h"
#include "support/fake_confirmation.h"
#include "support/fake_http_client.h"
#include "support/fake_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/recording_sound_sink.h"
#include "support/seeded_random_source.h"

using namespace quorvel;

namespace {

struct Rig {
  testing::FakeScheduler scheduler;
  testing::MemoryKeyValueStore storage;
  testing::SeededRandomSource random;
  testing::RecordingSoundSink sound;
  testing::FakeConfirmation confirmation{scheduler};
  fuzz::FixedPage page;
  core::AppCore appCore{
      core::ControllerPorts{storage, scheduler, confirmation, sound, random, page, fuzz::fixedContext()}};
  testing::FakeHttpClient http;
  core::OnlineImport box{appCore.controller(), http, scheduler};
};

std::optional<double> countIn(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

bool onOrigins(const std::string& url, const io::OnlineOrigins& origins) {
  for (const std::string& origin : {origins.lichess, origins.chesscomApi}) {
    if (url.starts_with(origin + "/")) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [typed, afterTyped] = fuzz::firstLine(fuzz::asText(data, size));
  const auto [site, afterSite] = fuzz::firstLine(afterTyped);
  const auto [count, answers] = fuzz::firstLine(afterSite);

  Rig rig;
  rig.confirmation.setResponder([](const std::string&) { return true; });
  rig.box.download(typed, site, countIn(count));
  rig.scheduler.runReady();
  for (std::string_view answer : fuzz::splitOn(answers, '\x1e')) {
    if (rig.http.pendingCount() == 0) break;
    const auto [statusLine, body] = fuzz::firstLine(answer);
    int status = 200;
    std::from_chars(statusLine.data(), statusLine.data() + statusLine.size(), status);
    rig.http.respond(rig.http.lastId(), status, std::string(body));
    rig.scheduler.runReady();
  }
  for (const core::HttpRequest& request : rig.http.requests()) {
    fuzz::require(onOrigins(request.url, rig.box.origins()), "requests stay on the services' origins");
  }

  if (!rig.box.games().empty() && !rig.box.downloading()) {
    fuzz::require(rig.box.open(std::nullopt), "a listed download opens");
    rig.scheduler.advance(60'000);
  }
  rig.box.cancel();
  rig.scheduler.advance(20'000);
  return 0;
}
