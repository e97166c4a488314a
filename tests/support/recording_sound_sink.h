/*
 * Each `play` call appends its kind and volume to one list in call order; `played` exposes that
 * list, `kinds` builds a new vector of just the kinds, and `clear` empties it.
 */
#pragma once
// Remembers every sound the core asked for.

#include <vector>

#include "core/ports/sound_sink.h"

namespace quorvel::testing {

struct PlayedSound {
  core::SoundKind kind;
  // Stored exactly as passed; no range is enforced here.
  double volume;
};

class RecordingSoundSink final : public core::SoundSink {
 public:
  void play(core::SoundKind kind, double volume) override { played_.push_back({kind, volume}); }

  const std::vector<PlayedSound>& played() const { return played_; }
  std::vector<core::SoundKind> kinds() const {
    std::vector<core::SoundKind> kinds;
    for (const PlayedSound& sound : played_) kinds.push_back(sound.kind);
    return kinds;
  }
  void clear() { played_.clear(); }

 private:
  std::vector<PlayedSound> played_;
};

}  // namespace quorvel::testing
