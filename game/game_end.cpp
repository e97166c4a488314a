#include "game/game_end.h"

#include <cctype>

#include "chess/notation.h"
#include "chess/setup.h"
#include "game/game_state.h"

namespace quorvel::game {

std::string_view sideName(char side) {
  return side == 'w' ? "Bianco" : "Nero";
}

std::optional<GameStatus> rulesEnding(const chess::Position& position) {
  GameStatus status;
  status.over = true;
  status.check = position.inCheck();
  status.result = "1/2-1/2";
  if (position.isCheckmate()) {
    const char winner = otherSide(position.turn());
    status.result = winner == 'w' ? "1-0" : "0-1";
    status.reason = "checkmate";
    status.winner = winner;
    status.message = "Scacco matto! Vince il " + std::string(sideName(winner)) + ".";
  } else if (position.isStalemate()) {
    status.reason = "stalemate";
    status.message = "Stallo: la partita è patta.";
  } else if (position.isInsufficientMaterial()) {
    status.reason = "insufficient";
    status.message = "Patta per materiale insufficiente.";
  } else if (position.isThreefoldRepetition()) {
    status.reason = "threefold";
    status.message = "Patta per triplice ripetizione.";
  } else if (position.isDrawByFiftyMoves()) {
    status.reason = "fifty";
    status.message = "Patta per la regola delle 50 mosse.";
  } else {
    return std::nullopt;
  }
  return status;
}

std::optional<chess::Score> rulesScore(const GameState& state, const GameNode& node) {
  if (&node == &state.current()) return chess::terminalScore(state.chess());
  const auto position = positionAt(state.tree(), node, state.chess960());
  return position ? chess::terminalScore(*position) : chess::terminalScore(node.fen);
}

GameStatus manualEnding(const ManualResult& manual) {
  GameStatus status;
  status.over = true;
  status.result = manual.result;
  status.reason = manual.reason;
  if (manual.result == "1-0" || manual.result == "0-1") {
    const char winner = manual.result == "1-0" ? 'w' : 'b';
    const std::string winnerName(sideName(winner));
    const std::string loserName(sideName(otherSide(winner)));
    status.winner = winner;
    if (manual.reason == "resign") {
      status.message = "Il " + loserName + " ha abbandonato. Vince il " + winnerName + ".";
    } else if (manual.reason == "timeout") {
      status.message = "Tempo scaduto per il " + loserName + ". Vince il " + winnerName + ".";
    }
  } else if (manual.reason == "timeout") {
    const std::string who = manual.drawnBy ? "il " + std::string(sideName(*manual.drawnBy)) : "l'avversario";
    status.message = "Tempo scaduto, ma " + who + " non ha materiale per dare matto: patta.";
  } else {
    status.message = "Partita patta.";
  }
  return status;
}

bool hasMatingMaterial(std::string_view fen, char side) {
  const chess::Placement cells = chess::readPlacement(fen.substr(0, fen.find(' ')));
  int knights = 0;
  int bishopsOnLight = 0;
  int bishopsOnDark = 0;
  for (int i = 0; i < 64; ++i) {
    const char c = cells[i];
    if (c == 0 || (std::isupper(static_cast<unsigned char>(c)) != 0) != (side == 'w')) continue;
    switch (chess::pieceTypeFromLetter(c)) {
      case chess::kPawn:
      case chess::kRook:
      case chess::kQueen:
        return true;
      case chess::kKnight:
        ++knights;
        break;
      case chess::kBishop:
        // a8 (rank index 0, file 0) is a light square.
        ((i / 8 + i % 8) % 2 == 0 ? bishopsOnLight : bishopsOnDark)++;
        break;
      default:
        break;
    }
  }
  const int minors = knights + bishopsOnLight + bishopsOnDark;
  if (minors < 2) return false;
  const bool bishopsOfOneColour = bishopsOnLight == 0 || bishopsOnDark == 0;
  return !(knights == 0 && bishopsOfOneColour);
}

ManualResult timeoutResult(std::string_view fen, char flagged) {
  const char opponent = otherSide(flagged);
  if (hasMatingMaterial(fen, opponent)) {
    return ManualResult{opponent == 'w' ? "1-0" : "0-1", "timeout", std::nullopt};
  }
  return ManualResult{"1/2-1/2", "timeout", opponent};
}

}  // namespace quorvel::game
