#pragma once
// The keys under which the program keeps what it remembers between runs.

#include <array>
#include <string_view>

namespace quorvel::core {

inline constexpr std::string_view kSettingsKey = "qvgui.settings.v1";
inline constexpr std::string_view kCurrentGameKey = "qvgui.current.v1";
inline constexpr std::string_view kArchiveKey = "qvgui.archive.v1";
inline constexpr std::string_view kPuzzleResultsKey = "qvgui.puzzles.v1";
// The archive's text as it was found when it could not be read whole: kept aside before the archive is
// written again, so that nothing of it is lost.
inline constexpr std::string_view kDamagedArchiveKey = "qvgui.archive.v1.damaged";
// Plain text (the last selected side tab), not JSON.
inline constexpr std::string_view kTabKey = "qvgui.tab";
// Plain text: the path of the UCI executable the user chose instead of the built-in engine.
inline constexpr std::string_view kEnginePathKey = "qvgui.engine.v1";

// The window's size and position when it last closed (JSON); only the desktop window writes it.
inline constexpr std::string_view kWindowPlaceKey = "qvgui.window.v1";

// Every key the program writes; erasing all data removes each of them.
inline constexpr std::array<std::string_view, 8> kAllStorageKeys = {
    kTabKey,           kSettingsKey,       kCurrentGameKey, kArchiveKey,
    kPuzzleResultsKey, kDamagedArchiveKey, kEnginePathKey,  kWindowPlaceKey};

}  // namespace quorvel::core
