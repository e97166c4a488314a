#pragma once
// UTF-8 checks for PGN text that arrives from outside: strict validation (share links refuse a
// damaged text) and repair (a pasted or loaded text keeps its readable parts).

#include <string>
#include <string_view>

namespace quorvel::game {

// Length of the well-formed UTF-8 sequence starting at `pos`, or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF are not well formed).
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos);

bool isValidUtf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD, the way a lenient decoder reads a file.
std::string repairUtf8(std::string_view text);

}  // namespace quorvel::game
