#include "core/stores/archive_entry.h"

#include <cmath>
#include <exception>
#include <limits>

namespace quorvel::core {
namespace {

std::string textOr(const StoredJson& object, const char* key, std::string fallback) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return fallback;
  return found->get<std::string>();
}

// Whole milliseconds or counts; anything else, or a number too large for the field, reads as 0.
template <class Int>
Int integerOr0(const StoredJson& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return 0;
  const double number = found->get<double>();
  if (!std::isfinite(number) || std::fabs(number) >= 9.0e15) return 0;
  const double whole = std::trunc(number);
  if (whole < double(std::numeric_limits<Int>::min()) || whole > double(std::numeric_limits<Int>::max())) {
    return 0;
  }
  return static_cast<Int>(whole);
}

// A stored game counts as present unless it is missing or one of the values a script would call false.
bool presentGame(const StoredJson& game) {
  if (game.is_null()) return false;
  if (game.is_boolean()) return game.get<bool>();
  if (game.is_number()) {
    const double number = game.get<double>();
    return number != 0.0 && !std::isnan(number);
  }
  if (game.is_string()) return !game.get_ref<const std::string&>().empty();
  return true;
}

// The opening the game names in its headers ("ECO Opening Variation", leaving out the tags that are
// missing or empty), for the archive's search.
std::string openingOf(const StoredJson& game) {
  if (!game.is_object()) return {};
  const auto headers = game.find("headers");
  if (headers == game.end() || !headers->is_object()) return {};
  std::string text;
  for (const char* tag : {"ECO", "Opening", "Variation"}) {
    const auto value = headers->find(tag);
    if (value == headers->end() || !value->is_string() || value->get_ref<const std::string&>().empty())
      continue;
    if (!text.empty()) text += ' ';
    text += value->get_ref<const std::string&>();
  }
  return text;
}

StoredJson summaryJson(const ArchiveEntry& entry) {
  StoredJson json = StoredJson::object();
  json["id"] = entry.id;
  json["savedAt"] = entry.savedAt;
  json["white"] = entry.white;
  json["black"] = entry.black;
  json["event"] = entry.event;
  json["date"] = entry.date;
  json["result"] = entry.result;
  json["plies"] = entry.plies;
  return json;
}

StoredJson withoutPath(StoredJson game) {
  if (game.is_object()) game.erase("path");
  return game;
}

}  // namespace

ArchiveEntry makeArchiveEntry(const game::GameState& state, const std::optional<std::string>& result,
                              std::int64_t nowMs) {
  const game::Headers& headers = state.headers();
  ArchiveEntry entry;
  entry.id = state.gameId();
  entry.savedAt = nowMs;
  entry.white = headers.get("White").value_or("?");
  entry.black = headers.get("Black").value_or("?");
  entry.event = headers.get("Event").value_or("");
  entry.date = headers.get("Date").value_or("");
  entry.result = result ? *result : headers.get("Result").value_or("*");
  entry.plies = state.plies();
  const StoredJson game = state.toJSON();
  entry.opening = openingOf(game);
  entry.game = CompactJson(game);
  return entry;
}

StoredJson archiveEntryToJson(const ArchiveEntry& entry) {
  StoredJson json = summaryJson(entry);
  json["game"] = entry.game.value();
  return json;
}

std::optional<std::string> archiveEntryText(const ArchiveEntry& entry) {
  if (!entry.game.writable()) return std::nullopt;
  try {
    // The game comes last, so its text goes in place of the summary's closing brace.
    std::string text = summaryJson(entry).dump(-1, ' ', false, StoredJson::error_handler_t::strict);
    text.pop_back();
    text += R"(,"game":)";
    text += entry.game.text();
    text += '}';
    return text;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<ArchiveEntry> archiveEntryFromJson(const StoredJson& element) {
  if (!element.is_object()) return std::nullopt;
  const auto id = element.find("id");
  const auto game = element.find("game");
  if (id == element.end() || !id->is_string()) return std::nullopt;
  if (game == element.end() || !presentGame(*game)) return std::nullopt;
  ArchiveEntry entry;
  entry.id = id->get<std::string>();
  entry.savedAt = integerOr0<std::int64_t>(element, "savedAt");
  entry.white = textOr(element, "white", "?");
  entry.black = textOr(element, "black", "?");
  entry.event = textOr(element, "event", "");
  entry.date = textOr(element, "date", "");
  entry.result = textOr(element, "result", "*");
  entry.plies = integerOr0<int>(element, "plies");
  entry.opening = openingOf(*game);
  entry.game = CompactJson(*game);
  return entry;
}

bool sameGameApartFromPath(const StoredJson& a, const StoredJson& b) {
  // Key order counts, as it would for the two texts; comparing the values spares writing them out.
  return withoutPath(a) == withoutPath(b);
}

}  // namespace quorvel::core
