#pragma once
// Port: the event sounds. The core decides whether and which sound plays, and how loud; the sink
// synthesises it (or drops it when no audio output is ready), never fails and never waits.

#include <string_view>

namespace quorvel::core {

enum class SoundKind { Move, Capture, Check, End, Start, Error };

// The sound's name as the page knows it.
constexpr std::string_view soundName(SoundKind kind) {
  switch (kind) {
    case SoundKind::Move:
      return "move";
    case SoundKind::Capture:
      return "capture";
    case SoundKind::Check:
      return "check";
    case SoundKind::End:
      return "end";
    case SoundKind::Start:
      return "start";
    case SoundKind::Error:
      return "error";
  }
  return "move";
}

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // `volume` is the user's setting, in (0, 1].
  virtual void play(SoundKind kind, double volume) = 0;
};

}  // namespace quorvel::core
