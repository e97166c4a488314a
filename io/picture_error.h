#pragma once
// Why a picture could not be made; the message is the user's (Italian) text, shown unchanged.

#include <string>
#include <string_view>
#include <variant>

namespace quorvel::io {

struct PictureError {
  std::string message;
  bool operator==(const PictureError&) const = default;
};

template <class T>
using PictureResult = std::variant<T, PictureError>;

inline constexpr std::string_view kPieceSetUnavailableText =
    "Set di pezzi non disponibile per l'esportazione.";
inline constexpr std::string_view kPieceImageUnreadableText = "Immagine di un pezzo non caricabile.";
inline constexpr std::string_view kPngFailedText = "Creazione del PNG non riuscita.";
inline constexpr std::string_view kNoFramesText = "Nessun frame da codificare.";
inline constexpr std::string_view kExportFailedText = "Esportazione non riuscita.";
inline constexpr std::string_view kBadFenPrefix = "FEN non valida: ";

}  // namespace quorvel::io
