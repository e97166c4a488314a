#pragma once
// The user's preferences: one flat record, every key always present. The member initialisers are the
// defaults; the allowed values and ranges are checked by `repairSettings` (settings_repair.h).

#include <string>

namespace quorvel::core {

struct Settings {
  std::string theme = "dark";
  std::string pieceSet = "varnet";
  std::string boardTheme = "classic";
  bool sound = true;
  double volume = 0.6;
  bool showArrow = true;
  std::string mode = "play";
  std::string playerColor = "white";
  std::string variant = "standard";
  bool chess960Random = true;
  int chess960Id = 518;
  int skill = 10;
  bool limitStrength = false;
  int elo = 1800;
  std::string moveMode = "time";
  int moveTime = 1000;
  int moveDepth = 12;
  bool clockOn = false;
  bool premove = false;
  std::string clockPreset = "5+0";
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
