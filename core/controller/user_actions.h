#pragma once
// Which of the user's actions may be taken now, and why not. The page shows and enables each action from
// the same answer that the core checks when the action's command arrives, so that a command the page
// should not have sent changes nothing and is answered with the reason.

#include <optional>
#include <string_view>

namespace quorvel::core {

enum class UserAction {
  PlayMove,  // a move on the board, a book move, an analysis line
  EditTree,  // deleting moves, promoting a variation
  TakeBack,  // "Annulla mossa"
  Resign,    // "Abbandona"
};

enum class Refusal {
  FullReview,
  Training,
  Flagged,
  GameOver,
  EngineTurn,
  AtStart,
  Resigned,
  NotAgainstEngine
};

// What the rules look at, read off the controller.
struct ActionFacts {
  bool fullReviewRunning = false;
  bool trainingOpen = false;
  bool flagged = false;        // a side lost on time on the live clock
  bool gameOverHere = false;   // the game is over at the current move
  bool againstEngine = false;  // mode "play"
  bool usersTurn = true;       // in mode "play": the side to move is the user's
  bool atStart = false;        // the current move is the start of the game
  bool resigned = false;       // the game ended by resignation
};

// None when the action may be taken.
std::optional<Refusal> refusalOf(UserAction action, const ActionFacts& facts);
// The user's text for a refusal.
std::string_view refusalText(Refusal refusal);

}  // namespace quorvel::core
