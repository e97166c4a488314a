/*
 * Maps each FEN check's error code to the Italian sentence shown to the user. positionRefusalText
 * adds the one refusal that has no code, a set-up position where the side not to move is in check.
 */
#include "core/bridge/fen_refusals.h"

namespace quorvel::core {

std::string_view fenRefusalText(chess::FenErrorCode code) {
  using chess::FenErrorCode;
  switch (code) {
    case FenErrorCode::FieldCount:
      return "FEN non valida: servono sei campi separati da spazi.";
    case FenErrorCode::MoveNumber:
      return "FEN non valida: il numero della mossa deve essere un intero positivo.";
    case FenErrorCode::HalfMoveClock:
      return "FEN non valida: il contatore delle semimosse deve essere un intero non negativo.";
    case FenErrorCode::EnPassantSquare:
      return "FEN non valida: casa en passant non valida.";
    case FenErrorCode::CastlingField:
      return "FEN non valida: campo arrocco non valido.";
    case FenErrorCode::SideToMove:
      return "FEN non valida: il lato al tratto deve essere w o b.";
    case FenErrorCode::RowCount:
      return "FEN non valida: la disposizione dei pezzi non ha 8 traverse separate da '/'.";
    case FenErrorCode::ConsecutiveNumber:
      return "FEN non valida: due cifre di seguito nella disposizione dei pezzi.";
    case FenErrorCode::InvalidPiece:
      return "FEN non valida: pezzo sconosciuto nella disposizione dei pezzi.";
    case FenErrorCode::RowSquares:
      return "FEN non valida: una traversa non ha esattamente 8 case.";
    case FenErrorCode::IllegalEnPassant:
      return "FEN non valida: casa en passant impossibile con questo lato al tratto.";
    case FenErrorCode::MissingWhiteKing:
      return "FEN non valida: manca il re bianco.";
    case FenErrorCode::TooManyWhiteKings:
      return "FEN non valida: c'è più di un re bianco.";
    case FenErrorCode::MissingBlackKing:
      return "FEN non valida: manca il re nero.";
    case FenErrorCode::TooManyBlackKings:
      return "FEN non valida: c'è più di un re nero.";
    case FenErrorCode::PawnsOnEdgeRows:
      return "FEN non valida: ci sono pedoni sulla prima o sull'ottava traversa.";
  }
  // A code value that no case lists gets the generic message with no reason.
  return "FEN non valida.";
}

std::string_view positionRefusalText(std::optional<chess::FenErrorCode> code) {
  // An empty code means the FEN checks found nothing, so the refusal is the king in check.
  if (code) return fenRefusalText(*code);
  return "Posizione illegale: il re del lato che non muove è sotto scacco.";
}

}  // namespace quorvel::core
