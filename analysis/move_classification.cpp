/*
 * Classifies a move by the mover's win percentage before and after it, then refines the category
 * with material tests. classifyMove picks a loss band and turns some mistakes and blunders into
 * misses. For best moves it calls analyseSacrifice, which plays the move and uses a recursive
 * static exchange to measure how much material the mover leaves to be taken. That result, together
 * with the gap to the second-best line, decides brilliant or great. moveAccuracy maps the loss to
 * 0..100, and the category helpers look names up in kCategories.
 */
#include "analysis/move_classification.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "analysis/evaluation_scale.h"
#include "chess/chess960.h"
#include "chess/move_text.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "game/game_state.h"
#include "game/pgn_glyphs.h"

namespace quorvel::analysis {
namespace {

constexpr double kBestLoss = 1;
constexpr double kInaccuracyLoss = 5;
constexpr double kMistakeLoss = 10;
constexpr double kBlunderLoss = 15;
constexpr double kMissBefore = 70;
constexpr double kMissAfter = 60;
constexpr double kMissFloor = 40;
constexpr double kBrilliantMaterial = 2;
constexpr double kBrilliantMinAfter = 45;
constexpr double kBrilliantMaxBefore = 95;
constexpr double kGreatGap = 15;
constexpr double kGreatMinAfter = 40;

// Values are in pawns and keyed by lowercase letter; a king or an unknown letter is worth 0 as a
// captured piece.
double captureValue(char piece) {
  switch (piece) {
    case 'p':
      return 1;
    case 'n':
    case 'b':
      return 3;
    case 'r':
      return 5;
    case 'q':
      return 9;
    default:
      return 0;
  }
}

double attackerValue(chess::PieceType type) {
  // A king is ranked as the dearest attacker, so it recaptures only when no other piece can.
  return type == chess::kKing ? 100 : captureValue(chess::pieceLetter(type));
}

// Material the side to move wins on `square` by the cheapest capture first, recursively; at least 0.
double staticExchange(chess::Position& position, int square, int depth = 0) {
  const std::optional<chess::Piece> target = position.pieceAt(square);
  // An empty square ends the exchange, and depth 32 bounds the recursion.
  if (!target || depth > 32) return 0;
  chess::MoveList legal;
  position.legalMoves(legal);
  const chess::Move* cheapest = nullptr;
  for (const chess::Move& move : legal) {
    // En-passant captures, castling and promotions other than to a queen are never used as
    // captures here.
    if (move.to != square || (move.flags & chess::kEpCapture) != 0) continue;
    if (move.isCastle()) continue;
    if (move.promotion != chess::kNoPiece && move.promotion != chess::kQueen) continue;
    if (!cheapest || attackerValue(static_cast<chess::PieceType>(move.piece)) <
                         attackerValue(static_cast<chess::PieceType>(cheapest->piece))) {
      cheapest = &move;
    }
  }
  if (!cheapest) return 0;
  const chess::Move chosen = *cheapest;
  chess::Position after = position;
  after.play(chosen);
  // The side to move gains the target, minus what the opponent then wins back on the same square;
  // max with 0 lets a side decline a losing capture. Pawn takes a knight that is defended by a
  // pawn: 3 − (1 − 0) = 2.
  const double value =
      captureValue(chess::pieceLetter(target->type)) - staticExchange(after, square, depth + 1);
  return std::max(0.0, value);
}

// The position before the move with the other side to move and no en-passant square.
std::optional<chess::Position> opponentView(std::string_view fen, bool chess960) {
  auto read = chess::readFen(
      fen, chess::FenReadOptions{.completeFields = true, .castling = chess::CastlingLetters::Any});
  auto* setup = std::get_if<chess::Setup>(&read);
  // The setup must have at least the first four FEN fields, or no view is built.
  if (setup == nullptr || setup->fieldCount < 4) return std::nullopt;
  // Flipping the turn shows what the opponent could already win before the move, so
  // analyseSacrifice credits only threats the move created.
  setup->turn = chess::opposite(setup->turn);
  setup->epSquare.reset();
  return chess::Position::fromSetup(*setup, chess960);
}

bool onlyMove(const ClassificationInput& input, const SacrificeAnalysis& sacrifice) {
  // Great needs a second-best score to compare against.
  if (!input.secondBest) return false;
  const double after = moverWinPercent(input.after, input.mover);
  if (after < kGreatMinAfter) return false;
  // Before 80 and second best 60 gives a gap of 20 ≥ 15, so the best move stood well above the
  // alternative.
  const double gap =
      moverWinPercent(input.before, input.mover) - moverWinPercent(*input.secondBest, input.mover);
  if (gap < kGreatGap) return false;
  // A capture that wins material, or that recaptures on the square of the opponent's last capture,
  // does not count as great.
  if (sacrifice.capture && (sacrifice.winsMaterial || input.lastCaptureSquare == sacrifice.to)) return false;
  return true;
}

}  // namespace

double moveAccuracy(double winPercentLoss) {
  // A zero or negative loss means the move kept or improved the mover's chances.
  if (winPercentLoss <= 0) return 100;
  const double value =
      103.1668100711649 * std::exp(-0.04354415386753951 * winPercentLoss) - 3.166924740191411 + 1;
  // Large losses bottom out at 0, and very small ones are held at 100.
  return std::clamp(value, 0.0, 100.0);
}

std::optional<SacrificeAnalysis> analyseSacrifice(std::string_view fenBefore, std::string_view uci,
                                                  bool chess960) {
  std::optional<chess::Position> before = game::positionFor(fenBefore, chess960);
  if (!before) return std::nullopt;
  const char mover = before->turn();
  const bool moverInCheck = before->inCheck();
  chess::Position position = *before;
  const std::optional<chess::PlayedMove> played = chess::playCoordinate(position, chess::parseUci(uci));
  if (!played) return std::nullopt;
  const chess::Move move = played->move;
  const int to = move.to;
  const double captured = move.captured != chess::kNoPiece
                              ? captureValue(chess::pieceLetter(static_cast<chess::PieceType>(move.captured)))
                              : 0;
  // A mating move gives nothing up: regain stays 0 and no sacrifice is measured.
  const bool mates = position.isCheckmate();
  // What the opponent, now to move, wins by capturing on the arrival square.
  const double regain = mates ? 0 : staticExchange(position, to);
  double sacrificed = 0;
  // A move made while in check, or a mating move, counts no sacrifice.
  if (!moverInCheck && !mates) {
    // A knight moved where a pawn takes it, capturing nothing, gives 3 − 0 = 3 pawns.
    sacrificed = regain - captured;
    std::optional<chess::Position> view = opponentView(fenBefore, chess960);
    for (int square = 0; square < 128; ++square) {
      if (!chess::onBoard(square) || square == to) continue;
      const std::optional<chess::Piece> piece = position.pieceAt(square);
      // Each other piece of the mover, king excluded, is checked for a threat the move exposed.
      if (!piece || chess::colorChar(piece->color) != mover || piece->type == chess::kKing) continue;
      const double threat = staticExchange(position, square);
      // A threat no larger than the sacrifice found so far cannot raise it.
      if (threat <= sacrificed) continue;
      // Subtracts what the opponent could already win on that square before the move. If the
      // opponent view did not load, the whole threat counts.
      const double previous = view ? staticExchange(*view, square) : threat;
      sacrificed = std::max(sacrificed, threat - previous);
    }
  }
  // `winsMaterial` means the capture took more than the opponent wins back.
  return SacrificeAnalysis{std::max(0.0, sacrificed), captured > regain, captured > 0, chess::squareName(to)};
}

Classification classifyMove(const ClassificationInput& input) {
  const double winBefore = moverWinPercent(input.before, input.mover);
  const double winAfter = moverWinPercent(input.after, input.mover);
  const double loss = std::max(0.0, winBefore - winAfter);
  // Playing the engine's best move counts as best whatever the percentages say.
  const bool isBest = input.bestUci && *input.bestUci == input.playedUci;

  std::string category;
  // Before 62 and after 55 gives a loss of 7, which is an inaccuracy.
  if (isBest || loss <= kBestLoss) {
    category = "best";
  } else if (loss < kInaccuracyLoss) {
    category = "good";
  } else if (loss < kMistakeLoss) {
    category = "inaccuracy";
  } else if (loss < kBlunderLoss) {
    category = "mistake";
  } else {
    category = "blunder";
  }

  // A mistake or blunder from 70 or more down into 40..60 becomes a miss: 80 → 50 is a blunder by
  // loss, but it is labelled miss.
  if ((category == "mistake" || category == "blunder") && winBefore >= kMissBefore && winAfter < kMissAfter &&
      winAfter >= kMissFloor) {
    category = "miss";
  } else if (category == "best") {
    const std::optional<SacrificeAnalysis> sacrifice =
        analyseSacrifice(input.fenBefore, input.playedUci, input.chess960);
    // Brilliant needs at least two pawns given up, at least 45 after the move, and no more than 95
    // before it.
    if (sacrifice && sacrifice->sacrificed >= kBrilliantMaterial && winAfter >= kBrilliantMinAfter &&
        winBefore <= kBrilliantMaxBefore) {
      category = "brilliant";
    } else if (sacrifice && isBest && onlyMove(input, *sacrifice)) {
      category = "great";
    }
  }

  // Both sides of the difference are clamped to ±1000, so one move's centipawn loss is at most
  // 2000.
  const double cpLoss = isBest ? 0
                               : std::max(0.0, std::round(moverCentipawns(input.before, input.mover) -
                                                          moverCentipawns(input.after, input.mover)));
  // Accuracy takes the raw difference, so a gain reaches moveAccuracy as a negative loss and gives
  // 100.
  return Classification{category, cpLoss, moveAccuracy(winBefore - winAfter)};
}

std::optional<std::size_t> categoryIndex(std::string_view category) {
  for (std::size_t i = 0; i < kCategories.size(); ++i) {
    if (kCategories[i] == category) return i;
  }
  return std::nullopt;
}

std::string_view categoryLabel(std::string_view category) {
  const game::CategoryMark* mark = game::categoryMark(category);
  // Returns an empty view when the name has no mark.
  return mark ? mark->label : std::string_view();
}

}  // namespace quorvel::analysis
