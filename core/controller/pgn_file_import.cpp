/*
 * Imports a file's PGN text through the host and reports everything as toasts: an unreadable file,
 * blank text, an import error, or success.
 */
#include "core/controller/pgn_file_import.h"

#include <string_view>

namespace quorvel::core {
namespace {

// Without a leading byte-order mark and the blanks at both ends, as the page reads a chosen file.
std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kBlanks);
  // Text made only of blanks yields an empty view, which the caller reports as nothing to import.
  // For example, "  1. e4 e5\n" becomes "1. e4 e5".
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

void importPgnFile(PageServiceHost& host, std::optional<std::string> text) {
  if (!text) {
    host.toast(std::string(kFileUnreadableText), ToastKind::Error);
    return;
  }
  const std::string_view pgn = trimmed(*text);
  if (pgn.empty()) {
    host.toast(std::string(kNothingToImportText), ToastKind::Error);
    return;
  }
  // No progress callback and no limits are passed. The callback captures the host by reference, so
  // the host must still exist when the import answers.
  host.importPgn(pgn, {}, std::nullopt, [&host](std::optional<std::string> error) {
    if (error) {
      host.toast(std::move(*error), ToastKind::Error);
    } else {
      host.toast(std::string(kPgnImportedText));
    }
  });
}

}  // namespace quorvel::core
