#pragma once
// The sound sink of a page that synthesises the sounds itself: it only remembers the last sound the core
// chose, numbered, so the view state can hand each new one to the page exactly once.

#include <cstdint>
#include <optional>

#include "core/ports/sound_sink.h"

namespace quorvel::core {

struct ChosenSound {
  std::uint64_t sequence = 0;  // 1 for the first sound of the run
  SoundKind kind = SoundKind::Move;
  double volume = 0;
};

class LatestSound final : public SoundSink {
 public:
  void play(SoundKind kind, double volume) override {
    latest_ = ChosenSound{latest_ ? latest_->sequence + 1 : 1, kind, volume};
  }
  const std::optional<ChosenSound>& latest() const { return latest_; }

 private:
  std::optional<ChosenSound> latest_;
};

}  // namespace quorvel::core
