#pragma once
// Reading a command's arguments from the page: every value is checked for its type and range, and a
// name the command does not take is refused, so a mistyped argument never passes silently.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/storage/stored_value.h"

namespace quorvel::core {

struct ArgError {
  std::string message;
};

template <class T>
using ArgResult = std::variant<T, ArgError>;

// An error naming the first argument that is not one of `allowed`, or none.
std::optional<ArgError> onlyArgs(const StoredJson& args, std::initializer_list<std::string_view> allowed);

ArgResult<std::string> textArg(const StoredJson& args, std::string_view name);
ArgResult<std::optional<std::string>> optionalTextArg(const StoredJson& args, std::string_view name);
ArgResult<bool> boolArg(const StoredJson& args, std::string_view name);
ArgResult<std::optional<bool>> optionalBoolArg(const StoredJson& args, std::string_view name);
// A whole number in [min, max]; a number with a fraction is refused.
ArgResult<std::int64_t> intArg(const StoredJson& args, std::string_view name, std::int64_t min,
                               std::int64_t max);
// A board square, "a1" to "h8".
ArgResult<std::string> squareArg(const StoredJson& args, std::string_view name);
// A promotion piece: one of "q", "r", "b", "n"; absent or null gives none.
ArgResult<std::optional<char>> promotionArg(const StoredJson& args, std::string_view name);

}  // namespace quorvel::core
