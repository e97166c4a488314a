/*
 * Fixed Italian texts of the explorer: status lines shown in place of the move list, and messages
 * that end or refuse a PGN database import or the opening of a game. The Reading status has two
 * texts, one for the archive's index and one for a PGN database, so the page can tell which kind
 * of source is still being read.
 */
#pragma once
// The explorer's own words, as the page shows them.

#include <string_view>

namespace quorvel::core::explorer_text {

inline constexpr std::string_view kArchiveName = "Archivio";
inline constexpr std::string_view kNoGames = "Nessuna partita in questa fonte.";
inline constexpr std::string_view kNotReached = "Nessuna partita ha raggiunto questa posizione.";
inline constexpr std::string_view kArchiveReading = "Indicizzazione dell'archivio in corso…";
inline constexpr std::string_view kDatabaseReading = "Database in lettura…";
inline constexpr std::string_view kUnavailable = "Fonte non disponibile.";
inline constexpr std::string_view kImportCancelled = "Lettura del database annullata.";
inline constexpr std::string_view kImportNoGames = "Nessuna partita leggibile nel file.";
inline constexpr std::string_view kImportUnreadable = "Impossibile leggere il file PGN.";
inline constexpr std::string_view kImportWriteFailed =
    "Impossibile scrivere il database nella cartella dei dati.";
inline constexpr std::string_view kImportBusy = "Un altro database è in lettura.";
inline constexpr std::string_view kGameUnreadable =
    "Impossibile aprire la partita: il file del database è cambiato.";

}  // namespace quorvel::core::explorer_text
