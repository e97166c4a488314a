#pragma once
// Share links: a whole game carried in the fragment of the program's address, as "#g=" followed by
// the base64url form (no padding) of the raw DEFLATE compression of the game's UTF-8 PGN text.

#include <string>
#include <string_view>
#include <variant>

namespace quorvel::game {

// Why a link could not be made or opened; the message is the user's text, shown unchanged.
struct ShareLinkError {
  std::string message;
  bool operator==(const ShareLinkError&) const = default;
};

// Either the text asked for (a fragment or a PGN text) or the reason there is none.
using ShareLinkResult = std::variant<std::string, ShareLinkError>;

inline constexpr std::string_view kShareLinkPrefix = "#g=";
// Opening a link stops inflating as soon as the text would grow past this many bytes.
inline constexpr std::size_t kMaxSharedTextBytes = 1'000'000;

// The fragment "#g=" + payload for a PGN text. There is no size limit when making a link.
ShareLinkResult encodeShareLink(std::string_view pgnText);

bool isShareHash(std::string_view fragment);

// The PGN text a fragment carries. Checks, in order: prefix, empty payload, alphabet, Base64,
// DEFLATE (with the size limit), UTF-8.
ShareLinkResult decodeShareLink(std::string_view fragment);

}  // namespace quorvel::game
