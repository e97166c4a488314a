#pragma once
// What the user typed into the online import box: the address of a Lichess game, the profile of a Lichess
// or Chess.com player, a Chess.com game address (recognised, but it cannot be downloaded), or a bare user
// name for the site chosen beside the box. Nothing is sent anywhere before the input passed these checks.
//
// Checks, in order: empty input; an address (a scheme, or a known host and a slash) that does not parse;
// the host; the path's form for that host; else a valid user name.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quorvel::io {

enum class Site { Lichess, Chesscom };

// "lichess" / "chesscom"; none for another key.
std::optional<Site> siteFromKey(std::string_view key);
std::string_view siteKey(Site site);
// "Lichess" / "Chess.com".
std::string_view siteName(Site site);

// The services' origins (scheme and host, no trailing slash).
struct OnlineOrigins {
  std::string lichess = "https://lichess.org";
  std::string chesscomSite = "https://www.chess.com";
  std::string chesscomApi = "https://api.chess.com";
};
// The host of an origin ("lichess.org"), without a leading "www.".
std::string originHost(std::string_view origin);

struct GameTarget {
  Site site = Site::Lichess;
  std::string id;  // the 8-character Lichess identifier; empty for Chess.com
};
struct UserTarget {
  Site site = Site::Lichess;
  std::string name;  // as typed
};
using ImportTarget = std::variant<GameTarget, UserTarget>;

struct ImportInputError {
  std::string message;
  bool operator==(const ImportInputError&) const = default;
};

// 2 to 30 letters, digits, underscores and hyphens.
bool isValidUserName(std::string_view text);
// 8 letters or digits, or 12 of which the first 8 name the game.
bool isLichessGameId(std::string_view text);

std::variant<ImportTarget, ImportInputError> readImportInput(std::string_view input, Site siteForName,
                                                             const OnlineOrigins& origins);

inline constexpr int kMinGameCount = 1;
inline constexpr int kMaxGameCount = 50;
inline constexpr int kDefaultGameCount = 10;
// Rounded down and clamped to 1 … 50; none (an empty or non-numeric entry) counts as 1.
int clampGameCount(std::optional<double> typed);

}  // namespace quorvel::io
