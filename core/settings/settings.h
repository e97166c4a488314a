#pragma once
// The user's preferences: one flat record, every key always present. The member initialisers are the
// defaults; a setting that is a choice holds its enum, turned into its stored text only where the record
// is stored or sent (settings_table.h). The allowed values, ranges and form rules are the settings table's.

#include <string>

namespace quorvel::core {

enum class Theme { Dark, Light };
enum class Mode { Play, Two, Analysis };
enum class PlayerColor { White, Black, Random };
enum class Variant { Standard, Chess960 };
enum class MoveMode { Time, Depth };
// The clock's cadence: one of the engine layer's presets, or the custom base and increment.
enum class ClockPreset { OnePlusZero, ThreePlusTwo, FivePlusZero, TenPlusFive, Custom };

struct Settings {
  Theme theme = Theme::Dark;
  // Keys of the piece-set and board-theme tables (piece_sets.h, board_themes.h).
  std::string pieceSet = "varnet";
  std::string boardTheme = "classic";
  bool sound = true;
  double volume = 0.6;
  bool showArrow = true;
  Mode mode = Mode::Play;
  PlayerColor playerColor = PlayerColor::White;
  Variant variant = Variant::Standard;
  bool chess960Random = true;
  int chess960Id = 518;
  int skill = 10;
  bool limitStrength = false;
  int elo = 1800;
  MoveMode moveMode = MoveMode::Time;
  int moveTime = 1000;
  int moveDepth = 12;
  bool clockOn = false;
  bool premove = false;
  ClockPreset clockPreset = ClockPreset::FivePlusZero;
  int clockBase = 5;
  int clockInc = 0;
  bool analysisOn = false;
  int multiPv = 3;
  int maxDepth = 24;
  int hash = 32;
  int threads = 1;
  int fullDepth = 14;
  bool liveReview = true;
  int reviewDepth = 12;

  bool operator==(const Settings&) const = default;
};

}  // namespace quorvel::core
