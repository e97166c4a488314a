/*
 * Checks each argument of a page call against the type and range its command expects, returning
 * either the value or an ArgError whose message the handler replies with. Every reader looks the
 * name up through the shared find, which treats args that are not an object as holding no
 * arguments, so a wrong shape ends in an error reply rather than an exception. The optional
 * readers treat an absent name and an explicit null alike as no value; the others report a missing
 * name.
 */
#include "core/bridge/command_args.h"

#include <algorithm>

namespace quorvel::core {
namespace {

// Returns null both when the name is absent and when args is not an object, so the readers need no
// shape check of their own.
const StoredJson* find(const StoredJson& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(name);
  return found == args.end() ? nullptr : &*found;
}

ArgError missing(std::string_view name) {
  return ArgError{"missing argument: " + std::string(name)};
}

ArgError wrongType(std::string_view name, std::string_view expected) {
  return ArgError{"argument " + std::string(name) + " must be " + std::string(expected)};
}

// Only a lowercase file a to h followed by a rank 1 to 8 passes; "A1", "i1" and "a10" are refused.
bool isSquare(const std::string& text) {
  return text.size() == 2 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8';
}

}  // namespace

// Checks names only, never values; an empty allowed list refuses every member, so a command that
// takes nothing accepts only an empty object.
std::optional<ArgError> onlyArgs(const StoredJson& args, std::initializer_list<std::string_view> allowed) {
  if (!args.is_object()) return ArgError{"args must be an object"};
  for (const auto& [name, value] : args.items()) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      return ArgError{"unknown argument: " + name};
    }
  }
  return std::nullopt;
}

ArgResult<std::string> textArg(const StoredJson& args, std::string_view name) {
  const StoredJson* value = find(args, name);
  if (value == nullptr) return missing(name);
  if (!value->is_string()) return wrongType(name, "a text");
  return value->get<std::string>();
}

ArgResult<std::optional<std::string>> optionalTextArg(const StoredJson& args, std::string_view name) {
  const StoredJson* value = find(args, name);
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return wrongType(name, "a text");
  return std::optional(value->get<std::string>());
}

ArgResult<bool> boolArg(const StoredJson& args, std::string_view name) {
  const StoredJson* value = find(args, name);
  if (value == nullptr) return missing(name);
  if (!value->is_boolean()) return wrongType(name, "true or false");
  return value->get<bool>();
}

ArgResult<std::optional<bool>> optionalBoolArg(const StoredJson& args, std::string_view name) {
  const StoredJson* value = find(args, name);
  if (value == nullptr || value->is_null()) return std::optional<bool>();
  if (!value->is_boolean()) return wrongType(name, "true or false");
  return std::optional(value->get<bool>());
}

// With min 1 and max 10, the value 5 passes, while 11, -3 and a fraction such as 2.5 all end in
// the same range error.
ArgResult<std::int64_t> intArg(const StoredJson& args, std::string_view name, std::int64_t min,
                               std::int64_t max) {
  const StoredJson* value = find(args, name);
  if (value == nullptr) return missing(name);
  const std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  // A number stored as unsigned is compared as unsigned, so a value above the signed 64-bit range
  // is refused instead of wrapping to a negative number.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    // max >= 0 is tested first because a negative max admits no unsigned number and casting it to
    // unsigned would wrap to a huge bound.
    if (max >= 0 && number <= static_cast<std::uint64_t>(max) && static_cast<std::int64_t>(number) >= min) {
      return static_cast<std::int64_t>(number);
    }
    return wrongType(name, range);
  }
  if (value->is_number_integer()) {
    const auto number = value->get<std::int64_t>();
    if (number >= min && number <= max) return number;
    return wrongType(name, range);
  }
  return wrongType(name, range);
}

ArgResult<std::string> squareArg(const StoredJson& args, std::string_view name) {
  ArgResult<std::string> text = textArg(args, name);
  // Only a text that was read is checked further; a missing or non-text argument keeps the error
  // textArg gave.
  if (auto* square = std::get_if<std::string>(&text); square != nullptr && !isSquare(*square)) {
    return wrongType(name, "a square from a1 to h8");
  }
  return text;
}

ArgResult<std::optional<char>> promotionArg(const StoredJson& args, std::string_view name) {
  const StoredJson* value = find(args, name);
  if (value == nullptr || value->is_null()) return std::optional<char>();
  const std::string_view pieces = "qrbn";
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    // Only a single lowercase letter counts; "Q" or "queen" gets the error.
    if (text.size() == 1 && pieces.find(text[0]) != std::string_view::npos) return std::optional(text[0]);
  }
  return wrongType(name, "one of q, r, b, n");
}

}  // namespace quorvel::core
