#pragma once
// What the "Esploratore" section draws: its sources with their game counts, the chosen source and
// player filter with their choice lists, the reading of a PGN database (progress, counts) and its last
// outcome, and the moves from the board's position, or the state that replaces them with its text.
//
// {sources: [{id, name, games, removable}], selected, player: {name, side}, playerChoices: [name],
//  sideChoices: [{value, label}], mayChooseFile, reading: null | {name, percent, games, skipped},
//  lastImport: null | {name, games, skipped, messages: [text]}, status: ready | noGames | notReached |
//  reading | unavailable, message, canMove, moves: [{san, uci, from, to, promotion?, games, white, draws,
//  black, whitePercent, drawsPercent, blackPercent, last}]}

#include "core/controller/app_controller.h"
#include "core/explorer/explorer.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

StoredJson explorerPart(Explorer& explorer, const AppController& controller);

}  // namespace quorvel::core
