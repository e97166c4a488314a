/*
 * Checks whether downloaded text looks like the opening list by looking only at its first
 * non-blank line. Leading blanks are skipped and a `<` there is rejected; splitting that line at
 * every tab must then give exactly three non-blank fields. The function returns after that first
 * line either way, so text with no non-blank line, the empty text included, gets
 * `kNotAnOpeningList`.
 */
#include "openings/opening_list.h"

#include <vector>

namespace quorvel::openings {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool blank(std::string_view text) {
  for (char c : text) {
    if (!isBlank(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> checkOpeningList(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (blank(line)) continue;
    // A line ending in CR LF keeps its CR after the split at LF, so it is removed before the
    // fields are cut.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    if (first < line.size() && line[first] == '<') return std::string(kNotAnOpeningList);
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (true) {
      std::size_t tab = line.find('\t', from);
      fields.push_back(
          line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
      if (tab == std::string_view::npos) break;
      from = tab + 1;
    }
    // A trailing tab adds an empty field: "a\tb\tc\t" gives four fields and fails here.
    if (fields.size() != 3) return std::string(kNotAnOpeningList);
    for (std::string_view field : fields) {
      if (blank(field)) return std::string(kNotAnOpeningList);
    }
    return std::nullopt;
  }
  return std::string(kNotAnOpeningList);
}

}  // namespace quorvel::openings
