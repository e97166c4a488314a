/*
 * Plays event sounds at the volume set at the moment of the call, and picks a move's sound by
 * priority.
 */
#include "core/controller/sound_player.h"

namespace quorvel::core {

void SoundPlayer::play(SoundKind kind) {
  const Settings& settings = settings_->get();
  // The negated comparison also rejects a negative volume.
  if (!settings.sound || !(settings.volume > 0)) return;
  sink_->play(kind, settings.volume);
}

std::optional<SoundKind> moveSound(const game::GameNode& node, bool gameOverAfter) {
  if (gameOverAfter) return std::nullopt;
  // Check outranks capture, so a capturing check plays the check sound.
  if (node.check()) return SoundKind::Check;
  if (node.capture()) return SoundKind::Capture;
  return SoundKind::Move;
}

}  // namespace quorvel::core
