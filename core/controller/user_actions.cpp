/*
 * Decides whether a user action is refused and gives each refusal its message. The full-review and
 * training checks come first for every action, so they hide any other reason.
 */
#include "core/controller/user_actions.h"

namespace quorvel::core {

std::optional<Refusal> refusalOf(UserAction action, const ActionFacts& facts) {
  if (facts.fullReviewRunning) return Refusal::FullReview;
  if (facts.trainingOpen) return Refusal::Training;
  // Within each case, the order of the checks decides which reason wins. For example, a move
  // attempt in a flagged game that is also over reports Flagged.
  switch (action) {
    case UserAction::PlayMove:
      if (facts.flagged) return Refusal::Flagged;
      if (facts.gameOverHere) return Refusal::GameOver;
      if (facts.againstEngine && !facts.usersTurn) return Refusal::EngineTurn;
      return std::nullopt;
    case UserAction::EditTree:
      // Editing the tree is refused only by a running review or an open training.
      return std::nullopt;
    case UserAction::TakeBack:
      if (facts.atStart) return Refusal::AtStart;
      // Resigning is a decision about the whole game, not a move: taking back a move would undo it.
      if (facts.resigned) return Refusal::Resigned;
      return std::nullopt;
    case UserAction::Resign:
      // Resigning outside an engine game is refused before the game-over check.
      if (!facts.againstEngine) return Refusal::NotAgainstEngine;
      if (facts.gameOverHere) return Refusal::GameOver;
      return std::nullopt;
  }
  // Reached only for a value that matches none of the cases.
  return std::nullopt;
}

std::string_view refusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::FullReview:
      return "Non disponibile durante l'analisi della partita.";
    case Refusal::Training:
      return "Non disponibile durante l'allenamento.";
    case Refusal::Flagged:
      return "Tempo scaduto: la partita è finita.";
    case Refusal::GameOver:
      return "La partita è finita.";
    case Refusal::EngineTurn:
      return "Non è il tuo turno.";
    case Refusal::AtStart:
      return "Nessuna mossa da annullare.";
    case Refusal::Resigned:
      return "Hai abbandonato la partita: per giocare ancora inizia una nuova partita.";
    case Refusal::NotAgainstEngine:
      return "Si abbandona solo una partita contro Quorvel.";
  }
  // Likewise, an unmatched refusal gets an empty text.
  return {};
}

}  // namespace quorvel::core
