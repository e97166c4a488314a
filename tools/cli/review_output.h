#pragma once
// What `quorvel review` writes: each reviewed game as PGN, its moves carrying the categories' NAGs with
// their labels ("Errore.", "Mancata vittoria.") and an evaluation comment in the widely read form
// [%eval 0.35] / [%eval #-3] (White's point of view), all written by the PGN writer, and the headers
// WhiteAccuracy, BlackAccuracy (0 to 100, one decimal) and WhiteACPL, BlackACPL (average centipawn loss,
// whole centipawns); or, with --json, the same figures as one JSON document.

#include <optional>
#include <string>

#include "chess/score.h"
#include "tools/cli/reviewed_game.h"

namespace quorvel::cli {

inline constexpr const char* kWhiteAccuracyTag = "WhiteAccuracy";
inline constexpr const char* kBlackAccuracyTag = "BlackAccuracy";
inline constexpr const char* kWhiteAcplTag = "WhiteACPL";
inline constexpr const char* kBlackAcplTag = "BlackACPL";

// The game as PGN text (a final line feed included). The game's tree and headers are changed in place.
std::string reviewedPgn(game::ReadGame& game, const ReviewSummary& summary);

// The JSON document is written piece by piece, one game per line, so that it can be streamed.
std::string jsonOpening(int depth);
// One game's object (no line end); `first` leaves out the separating comma.
std::string jsonGame(const ReviewedGame& reviewed, bool first);
std::string jsonClosing();

}  // namespace quorvel::cli
