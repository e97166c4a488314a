#pragma once
// Chooses whether an event sound plays and how loud, from the settings at the moment of the call; the
// sink synthesises it.

#include <optional>

#include "core/ports/sound_sink.h"
#include "core/settings/settings_store.h"
#include "game/game_node.h"

namespace quorvel::core {

class SoundPlayer {
 public:
  // Both must outlive the player.
  SoundPlayer(SoundSink& sink, const SettingsStore& settings) : sink_(&sink), settings_(&settings) {}

  // Nothing when sounds are off or the volume is 0.
  void play(SoundKind kind);

 private:
  SoundSink* sink_;
  const SettingsStore* settings_;
};

// The sound of a move just added to the game: none when the game is over after it (the end of the game
// has its own sound), else check, capture or an ordinary move.
std::optional<SoundKind> moveSound(const game::GameNode& node, bool gameOverAfter);

}  // namespace quorvel::core
