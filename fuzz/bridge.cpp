// Messages from the page (serve mode: any program on the machine may connect): each input line is one
// message text, parsed on its own and handed to a bridge session over a controller on fake ports. Every
// message the core sends back must be valid JSON. The decoder alone, much faster, is bridge_message.

#include <nlohmann/json.hpp>

#include <string>

#include "core/bridge/bridge_session.h"
#include "core/bridge/latest_sound.h"
#include "core/bridge/page_questions.h"
#include "fuzz_support.h"
#include "stored_values.h"
#include "support/fake_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/seeded_random_source.h"

using namespace quorvel;

namespace {

constexpr std::string_view kKey = "k";

void checkSent(const std::string& message) {
  fuzz::require(nlohmann::json::accept(message), "the core sends valid JSON");
}

struct Rig {
  testing::FakeScheduler scheduler;
  testing::MemoryKeyValueStore storage;
  testing::SeededRandomSource random;
  fuzz::FixedPage page;
  core::LatestSound sound;
  core::PageQuestions questions{std::string(kKey), checkSent};
  core::AppCore appCore{
      core::ControllerPorts{storage, scheduler, questions, sound, random, page, fuzz::fixedContext()}};
  core::BridgeSession session{
      core::BridgeSessionPorts{appCore, sound, &questions, std::string(kKey), checkSent}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The session is connected by the input's own "hello", as a page does: sending the whole view state
  // for every input, also those that say nothing, took most of the time of a run.
  Rig rig;
  rig.scheduler.runReady();
  int messages = 0;
  for (std::string_view text : fuzz::splitOn(fuzz::asText(data, size), '\n')) {
    if (++messages > 100) break;
    (void)core::parseIncoming(text, kKey);
    rig.session.receive(text);
    rig.scheduler.advance(100);
  }
  // Long enough for the delayed work a message starts (saving, import chunks), short enough that the
  // clock's ticks do not dominate a run.
  rig.scheduler.advance(2'000);
  return 0;
}
