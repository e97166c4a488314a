#pragma once
// The keys under which the program keeps what it remembers between runs.

#include <array>
#include <string_view>

namespace quorvel::core {

inline constexpr std::string_view kSettingsKey = "qvgui.settings.v1";
inline constexpr std::string_view kCurrentGameKey = "qvgui.current.v1";
inline constexpr std::string_view kArchiveKey = "qvgui.archive.v1";
inline constexpr std::string_view kPuzzleResultsKey = "qvgui.puzzles.v1";
// Plain text (the last selected side tab), not JSON.
inline constexpr std::string_view kTabKey = "qvgui.tab";

// Every key the program writes; erasing all data removes each of them.
inline constexpr std::array<std::string_view, 5> kAllStorageKeys = {kTabKey, kSettingsKey, kCurrentGameKey,
                                                                    kArchiveKey, kPuzzleResultsKey};

}  // namespace quorvel::core
