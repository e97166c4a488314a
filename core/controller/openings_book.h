#pragma once
// The opening index as the controller holds it: loaded once per run from the packed opening list, built
// on a thread of its own, then read only. Before it exists (and when the list cannot be loaded) there is
// no opening name and no book move; the views then stay hidden.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/ports/background_work.h"
#include "core/ports/resources.h"
#include "core/ports/scheduler.h"
#include "game/game_state.h"
#include "openings/opening_index.h"
#include "openings/san_collator.h"

namespace quorvel::core {

// Both null when the program runs without the opening list (the views stay hidden).
struct OpeningsPorts {
  Resources* resources = nullptr;
  BackgroundWork* background = nullptr;
};

class OpeningsBook {
 public:
  static constexpr std::string_view kListPath = "openings/openings.tsv";
  // At the latest this long after start-up the list is loaded, even when no page reported being idle.
  static constexpr std::int64_t kIdleTimeoutMs = 4000;

  // `onReady` runs on the logic thread once the index is there. Everything must outlive this object.
  OpeningsBook(Scheduler& scheduler, OpeningsPorts ports, std::function<void()> onReady);
  OpeningsBook(const OpeningsBook&) = delete;
  OpeningsBook& operator=(const OpeningsBook&) = delete;
  ~OpeningsBook();

  // Starts the idle time-out of the first load.
  void loadWhenIdle();
  // Starts loading unless a load was started before (a failed load is not tried again).
  void load();
  bool loaded() const { return index_ != nullptr; }

  // The name of the deepest named position on the path from the root to the current node.
  std::optional<openings::OpeningName> currentOpening(const game::GameState& state) const;
  // The book moves from the current position, each with the name of the position it leads to, in the
  // user's collation order of their SAN.
  std::vector<openings::Continuation> bookMoves(const game::GameState& state) const;

 private:
  struct Built;
  void adopt(std::unique_ptr<Built> built);

  Scheduler* scheduler_;
  OpeningsPorts ports_;
  std::function<void()> onReady_;
  bool started_ = false;
  TimerId idleTimer_ = 0;
  std::unique_ptr<openings::OpeningIndex> index_;
  std::unique_ptr<openings::SanCollator> collator_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel::core
