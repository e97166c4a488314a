// Engine output fed to the engine controller through a scripted channel on virtual time. Each input line
// is either an engine output line or, when it starts with '@', something the program does meanwhile:
//   @go  @stop  @new  @opt NAME VALUE  @wait MS  @fail
// Every search must end in exactly one result, never inside the call that made or ended it.

#include <algorithm>
#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_controller.h"
#include "fuzz_support.h"
#include "support/fake_scheduler.h"
#include "support/scripted_engine.h"

using namespace quorvel;

namespace {

// Searches pick a position by their tag modulo two, so consecutive searches ask about different
// positions.
constexpr std::string_view kFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
};

struct Rig {
  testing::FakeScheduler scheduler;
  testing::ScriptedEngineChannelFactory factory{scheduler};
  engine::EngineController controller{factory, scheduler, engine::EngineLaunchSpec{{"engine"}}};
  // One counter per search, indexed by its tag; each must end at exactly 1.
  std::vector<int> resultsPerSearch;
  std::set<int> ids;
  // Set around calls into the controller, so a result callback fired synchronously inside one of
  // them trips the check.
  bool inCall = false;

  void search() {
    // The tag is the search's index: the first is 0 at the start position, the second 1 after
    // 1.e4, the third 0 again.
    const std::size_t tag = resultsPerSearch.size();
    resultsPerSearch.push_back(0);
    engine::SearchRequest request;
    request.position = engine::searchPositionAt(kFens[tag % 2]).value();
    request.go.depth = 10;
    request.options = {{"MultiPV", "2"}};
    request.onInfo = [](const engine::SearchInfo& info) {
      fuzz::require(info.multipv >= 1, "an info line's multipv counts from 1");
    };
    inCall = true;
    const int id = controller.search(std::move(request), [this, tag](engine::SearchResult) {
      fuzz::require(!inCall, "a result arrives later, never inside the call");
      fuzz::require(++resultsPerSearch[tag] == 1, "a search ends in one result");
    });
    inCall = false;
    // insert's `.second` is false when the id was already handed out.
    fuzz::require(ids.insert(id).second, "search ids are new");
  }

  void during(auto call) {
    inCall = true;
    call();
    inCall = false;
  }
};

long long millisecondsIn(std::string_view text) {
  long long value = 0;
  // A text that is not a number leaves 0; for example "@wait 999999" waits 300000 ms and "@wait
  // -5" waits 0.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return std::clamp<long long>(value, 0, 300'000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Rig rig;
  rig.controller.start();
  rig.scheduler.runReady();

  int steps = 0;
  for (std::string_view line : fuzz::splitOn(fuzz::asText(data, size), '\n')) {
    if (++steps > 400) break;
    if (line == "@go") {
      // Capped at 64 searches so the counters and the run stay bounded.
      if (rig.resultsPerSearch.size() < 64) rig.search();
    } else if (line == "@stop") {
      rig.during([&] { rig.controller.stop(); });
    } else if (line == "@new") {
      rig.controller.newGame();
    } else if (line.starts_with("@opt ")) {
      const std::string_view rest = line.substr(5);
      // With no space the whole rest is the name and the value is empty: "@opt Hash" sets Hash to
      // "".
      const std::size_t space = std::min(rest.find(' '), rest.size());
      rig.controller.setOption(std::string(rest.substr(0, space)),
                               std::string(rest.substr(std::min(space + 1, rest.size()))));
    } else if (line.starts_with("@wait ")) {
      rig.scheduler.advance(millisecondsIn(line.substr(6)));
    } else if (line == "@fail") {
      // When no engine channel exists yet, failures and output lines are dropped.
      if (auto engine = rig.factory.last()) engine->fail("engine gone");
    } else if (auto engine = rig.factory.last()) {
      engine->emit(std::string(line));
    }
    // Runs whatever this step queued before the next line is read.
    rig.scheduler.runReady();
  }

  // Disposing counts as a call, so a result delivered inside it fails the check; the long advance
  // afterwards gives every pending search time to deliver its result before the counts are
  // checked.
  rig.during([&] { rig.controller.dispose(); });
  rig.scheduler.advance(10'000);
  for (const int results : rig.resultsPerSearch) {
    fuzz::require(results == 1, "every search ended in exactly one result");
  }
  return 0;
}
