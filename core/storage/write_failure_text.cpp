/*
 * Maps a WriteError's code to an Italian phrase for the user. storageFailureText adds the data
 * folder when one is given, and fileFailureText gives a short phrase for a file the user saved.
 */
#include "core/storage/write_failure_text.h"

namespace quorvel::core {

std::string storageFailureText(const WriteError& error, std::string_view folder) {
  // An empty folder gives no suffix, so the text never ends in empty parentheses.
  const std::string where = folder.empty() ? std::string() : " (cartella " + std::string(folder) + ")";
  switch (error.code) {
    case WriteFailure::QuotaExceeded:
      return "spazio riservato ai dati esaurito" + where;
    case WriteFailure::NoSpace:
      return "disco pieno" + where;
    case WriteFailure::NotWritable:
      return "il programma non può scrivere nella cartella dei dati" +
             (folder.empty() ? std::string() : " " + std::string(folder));
    case WriteFailure::Other:
      break;
  }
  // Other, and any code the switch does not return for, gives a generic phrase followed by the
  // folder and the error's detail, each only when it is non-empty.
  return "scrittura non riuscita" +
         (folder.empty() ? std::string() : " nella cartella dei dati " + std::string(folder)) +
         (error.detail.empty() ? std::string() : " (" + error.detail + ")");
}

std::string fileFailureText(const WriteError& error) {
  switch (error.code) {
    case WriteFailure::QuotaExceeded:
    case WriteFailure::NoSpace:
      return "disco pieno";
    case WriteFailure::NotWritable:
      return "permesso di scrittura negato";
    case WriteFailure::Other:
      break;
  }
  // For Other, the error's detail itself stands as the reason whenever there is one.
  return error.detail.empty() ? "scrittura non riuscita" : error.detail;
}

}  // namespace quorvel::core
