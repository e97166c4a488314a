/*
 * Turns a game's ending into a GameStatus. endingStatus handles endings the rules decide, and
 * manualEnding handles recorded resignations and timeouts. timeoutResult decides from the material
 * left whether a timeout wins or draws. The messages are Italian and name the sides through
 * sideName.
 */
#include "game/game_end.h"

#include "chess/notation.h"
#include "chess/outcome.h"
#include "game/game_state.h"

namespace quorvel::game {

std::string_view sideName(char side) {
  // Any character other than 'w' reads as black.
  return side == 'w' ? "Bianco" : "Nero";
}

GameStatus endingStatus(const chess::Outcome& ending, bool check) {
  GameStatus status;
  status.over = true;
  status.check = check;
  status.result = std::string(chess::resultText(ending));
  switch (ending.reason) {
    case chess::EndReason::Checkmate: {
      // A checkmate outcome must carry a winner; the draw reasons leave winner unset.
      const char winner = chess::colorChar(*ending.winner);
      status.reason = "checkmate";
      status.winner = winner;
      status.message = "Scacco matto! Vince il " + std::string(sideName(winner)) + ".";
      break;
    }
    case chess::EndReason::Stalemate:
      status.reason = "stalemate";
      status.message = "Stallo: la partita è patta.";
      break;
    case chess::EndReason::InsufficientMaterial:
      status.reason = "insufficient";
      status.message = "Patta per materiale insufficiente.";
      break;
    case chess::EndReason::ThreefoldRepetition:
      status.reason = "threefold";
      status.message = "Patta per triplice ripetizione.";
      break;
    case chess::EndReason::FiftyMoves:
      status.reason = "fifty";
      status.message = "Patta per la regola delle 50 mosse.";
      break;
  }
  return status;
}

std::optional<chess::Score> rulesScore(const GameState& state, const GameNode& node) {
  // The current node reuses the state's kept position. Any other node is set up by a walk through
  // the tree, and a node whose position cannot be set up gives no score.
  if (&node == &state.current()) return chess::terminalScore(state.chess());
  const auto position = positionAt(state.tree(), node, state.chess960());
  return position ? chess::terminalScore(*position) : std::nullopt;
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
    // A decisive result with any other reason leaves the message empty.
    if (manual.reason == "resign") {
      status.message = "Il " + loserName + " ha abbandonato. Vince il " + winnerName + ".";
    } else if (manual.reason == "timeout") {
      status.message = "Tempo scaduto per il " + loserName + ". Vince il " + winnerName + ".";
    }
  } else if (manual.reason == "timeout") {
    // For a drawn timeout, drawnBy names the side that lacks mating material.
    const std::string who = manual.drawnBy ? "il " + std::string(sideName(*manual.drawnBy)) : "l'avversario";
    status.message = "Tempo scaduto, ma " + who + " non ha materiale per dare matto: patta.";
  } else {
    status.message = "Partita patta.";
  }
  return status;
}

ManualResult timeoutResult(const chess::Position& position, char flagged) {
  const char opponent = otherSide(flagged);
  // If white flags and black can still mate, the result is 0-1. If black has only a bare king, the
  // result is 1/2-1/2 with drawnBy 'b'.
  if (chess::hasMatingMaterial(position, opponent == 'w' ? chess::Color::White : chess::Color::Black)) {
    return ManualResult{opponent == 'w' ? "1-0" : "0-1", "timeout", std::nullopt};
  }
  return ManualResult{"1/2-1/2", "timeout", opponent};
}

}  // namespace quorvel::game
