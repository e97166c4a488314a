#include "io/import_target.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel::io {
namespace {

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// The prefix must already be lower case, since only the text's part is lowered.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && lowerCase(text.substr(0, prefix.size())) == prefix;
}

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view withoutWww(std::string_view host) {
  if (startsWithNoCase(host, "www.")) host.remove_prefix(4);
  return host;
}

struct Address {
  std::string host;  // lower case, without one leading "www."
  std::vector<std::string> segments;
};

// A deliberately small reading of an http(s) address: scheme, authority (user info and port allowed
// and ignored), path; query and fragment dropped. None when it is not a well-formed address.
std::optional<Address> parseAddress(std::string_view text) {
  std::string_view rest;
  if (startsWithNoCase(text, "https://"))
    rest = text.substr(8);
  else if (startsWithNoCase(text, "http://"))
    rest = text.substr(7);
  else
    return std::nullopt;
  const std::size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail =
      authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  // User info ends at the last '@'; a port after the last ':' must be digits only, and an empty
  // port is accepted, so "host:" reads as "host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
    const std::string_view port = host.substr(colon + 1);
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    host = host.substr(0, colon);
  }
  if (host.empty()) return std::nullopt;
  for (char c : host) {
    if (!isAsciiAlnum(c) && c != '.' && c != '-') return std::nullopt;
  }
  for (char c : tail) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
  }
  Address address{lowerCase(withoutWww(host)), {}};
  const std::string_view path = tail.substr(0, tail.find_first_of("?#"));
  std::size_t start = 0;
  // Empty segments are skipped, so "/a//b/" gives "a" and "b", and an empty path gives none.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (!segment.empty()) address.segments.emplace_back(segment);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return address;
}

std::variant<ImportTarget, ImportInputError> lichessTarget(const Address& address, const std::string& host) {
  const auto& s = address.segments;
  // Order matters: "@/name" is a profile, "embed/x" and "game/x" take the second segment, and
  // otherwise the first segment is tried as a game id; "abcdefgh1234" becomes "abcdefgh".
  if (s.size() >= 2 && s[0] == "@" && isValidUserName(s[1])) return UserTarget{Site::Lichess, s[1]};
  const std::string candidate = (s.size() >= 2 && (s[0] == "embed" || s[0] == "game")) ? s[1]
                                : s.empty()                                            ? std::string()
                                                                                       : s[0];
  if (isLichessGameId(candidate)) return GameTarget{Site::Lichess, candidate.substr(0, 8)};
  return ImportInputError{"URL Lichess non riconosciuto: usa il link di una partita (" + host +
                          "/xxxxxxxx)."};
}

std::variant<ImportTarget, ImportInputError> chesscomTarget(const Address& address) {
  const auto& s = address.segments;
  if (s.size() >= 2 && s[0] == "member" && isValidUserName(s[1])) return UserTarget{Site::Chesscom, s[1]};
  // Any segment named game, live or daily makes a game target with an empty id.
  if (std::any_of(s.begin(), s.end(),
                  [](const std::string& x) { return x == "game" || x == "live" || x == "daily"; })) {
    return GameTarget{Site::Chesscom, ""};
  }
  return ImportInputError{"URL Chess.com non riconosciuto: usa il link di una partita o del profilo."};
}

}  // namespace

std::optional<Site> siteFromKey(std::string_view key) {
  if (key == "lichess") return Site::Lichess;
  if (key == "chesscom") return Site::Chesscom;
  return std::nullopt;
}

// Any value other than Lichess maps to the Chess.com texts.
std::string_view siteKey(Site site) {
  return site == Site::Lichess ? "lichess" : "chesscom";
}

std::string_view siteName(Site site) {
  return site == Site::Lichess ? "Lichess" : "Chess.com";
}

std::string originHost(std::string_view origin) {
  // An origin that does not parse gives an empty host.
  const auto address = parseAddress(std::string(origin) + "/");
  return address ? address->host : std::string();
}

bool isValidUserName(std::string_view text) {
  return text.size() >= 2 && text.size() <= 30 && std::all_of(text.begin(), text.end(), [](char c) {
           return isAsciiAlnum(c) || c == '_' || c == '-';
         });
}

bool isLichessGameId(std::string_view text) {
  return (text.size() == 8 || text.size() == 12) && std::all_of(text.begin(), text.end(), isAsciiAlnum);
}

std::variant<ImportTarget, ImportInputError> readImportInput(std::string_view input, Site siteForName,
                                                             const OnlineOrigins& origins) {
  const std::string_view text = trim(input);
  if (text.empty()) return ImportInputError{"Inserisci l'URL di una partita o un nome utente."};
  const std::string lichessHost = originHost(origins.lichess);
  const std::string chesscomHost = originHost(origins.chesscomSite);
  const bool hasScheme = startsWithNoCase(text, "http://") || startsWithNoCase(text, "https://");
  const std::string_view bare = withoutWww(text);
  const bool knownHost =
      startsWithNoCase(bare, lichessHost + "/") || startsWithNoCase(bare, chesscomHost + "/");
  if (hasScheme || knownHost) {
    const auto address = parseAddress(hasScheme ? std::string(text) : "https://" + std::string(text));
    if (!address) return ImportInputError{"URL non valido."};
    // Hosts are compared exactly, so a subdomain such as "m.lichess.org" is refused as
    // unsupported.
    if (address->host == lichessHost) return lichessTarget(*address, lichessHost);
    if (address->host == chesscomHost) return chesscomTarget(*address);
    return ImportInputError{"URL non supportato: sono accettati solo " + lichessHost + " e " + chesscomHost +
                            "."};
  }
  // Without an address, a text like "lichess.org" with no slash fails here because '.' is not
  // allowed in a name.
  if (isValidUserName(text)) return UserTarget{siteForName, std::string(text)};
  return ImportInputError{"Non è né un URL di partita né un nome utente valido."};
}

int clampGameCount(std::optional<double> typed) {
  if (!typed || !std::isfinite(*typed)) return kMinGameCount;
  // Example: 3.7 gives 3, 0.4 gives 1 and 120 gives 50; NaN and infinities give 1.
  return static_cast<int>(std::clamp(std::floor(*typed), double{kMinGameCount}, double{kMaxGameCount}));
}

}  // namespace quorvel::io
