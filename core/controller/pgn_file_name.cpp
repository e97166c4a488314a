/*
 * Builds the save name from White, Black and Date. Missing players fall back to "bianco" and
 * "nero", and a missing date falls back to an empty string.
 */
#include "core/controller/pgn_file_name.h"

namespace quorvel::core {
namespace {

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every run of other characters collapses to one underscore: "Rossi, M." gives "Rossi_M_".
std::string cleaned(std::string_view text) {
  std::string out;
  bool inRun = false;
  for (char c : text) {
    if (plain(c)) {
      out += c;
      inRun = false;
    } else if (!inRun) {
      out += '_';
      inRun = true;
    }
  }
  return out;
}

}  // namespace

std::string pgnFileName(const game::Headers& headers) {
  std::string date = headers.get("Date").value_or("");
  // A date in the form YYYY.MM.DD becomes YYYYMMDD before cleaning.
  std::erase(date, '.');
  return cleaned(headers.get("White").value_or("bianco")) + "-" +
         cleaned(headers.get("Black").value_or("nero")) + "-" + cleaned(date) + ".pgn";
}

}  // namespace quorvel::core
