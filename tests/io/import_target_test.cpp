/*
 * Checks readImportInput, which turns what the user typed into a GameTarget or UserTarget on
 * Lichess or Chess.com, or into the Italian error message shown for refused input. It also checks
 * clampGameCount. Accepted and refused inputs are table-driven, so a new case is a new row.
 */
#include "io/import_target.h"

#include <gtest/gtest.h>

namespace quorvel::io {
namespace {

struct InputCase {
  std::string input;
  ImportTarget target;
};

struct RefusedCase {
  std::string input;
  std::string message;
};

// The alternative indices are compared first, so the std::get calls on b only run when b holds the
// same alternative as a and cannot throw.
bool sameTarget(const ImportTarget& a, const ImportTarget& b) {
  if (a.index() != b.index()) return false;
  if (auto* game = std::get_if<GameTarget>(&a)) {
    return game->site == std::get<GameTarget>(b).site && game->id == std::get<GameTarget>(b).id;
  }
  return std::get<UserTarget>(a).site == std::get<UserTarget>(b).site &&
         std::get<UserTarget>(a).name == std::get<UserTarget>(b).name;
}

TEST(ImportInput, RecognisesAddressesAndNames) {
  const InputCase cases[] = {
      {"https://lichess.org/abcd1234", GameTarget{Site::Lichess, "abcd1234"}},
      {"  HTTPS://WWW.Lichess.org/abcd1234WXYZ#12 ", GameTarget{Site::Lichess, "abcd1234"}},
      {"lichess.org/embed/Zx9aB7c1?theme=auto", GameTarget{Site::Lichess, "Zx9aB7c1"}},
      {"www.lichess.org/game/abcd1234", GameTarget{Site::Lichess, "abcd1234"}},
      {"http://lichess.org/abcd1234/black", GameTarget{Site::Lichess, "abcd1234"}},
      {"https://lichess.org/@/Magnus_C", UserTarget{Site::Lichess, "Magnus_C"}},
      {"https://www.chess.com/member/Hikaru", UserTarget{Site::Chesscom, "Hikaru"}},
      {"chess.com/game/live/123456", GameTarget{Site::Chesscom, ""}},
      {"https://www.chess.com/daily/game/99", GameTarget{Site::Chesscom, ""}},
      {"Some-Player_1", UserTarget{Site::Chesscom, "Some-Player_1"}},
  };
  for (const InputCase& c : cases) {
    // The default site Chesscom only decides bare names, such as "Some-Player_1". Each address
    // names its own site.
    auto read = readImportInput(c.input, Site::Chesscom, OnlineOrigins{});
    ASSERT_TRUE(std::holds_alternative<ImportTarget>(read))
        << c.input << ": " << std::get<ImportInputError>(read).message;
    EXPECT_TRUE(sameTarget(std::get<ImportTarget>(read), c.target)) << c.input;
  }
}

TEST(ImportInput, RefusesWithTheUsersMessage) {
  // With Lichess as the default, a look-alike host that only starts with lichess.org is refused as
  // unsupported. A known host with an unknown path gets that site's own message. Names that are
  // too short, too long, contain spaces, non-ASCII letters, slashes or an embedded NUL all get the
  // generic message.
  const RefusedCase cases[] = {
      {"   ", "Inserisci l'URL di una partita o un nome utente."},
      {"https://", "URL non valido."},
      {"https://lichess.org:x/abcd1234", "URL non valido."},
      {"https://example.org/abcd1234", "URL non supportato: sono accettati solo lichess.org e chess.com."},
      {"https://lichess.org.evil.test/abcd1234",
       "URL non supportato: sono accettati solo lichess.org e chess.com."},
      {"https://lichess.org/tv",
       "URL Lichess non riconosciuto: usa il link di una partita (lichess.org/xxxxxxxx)."},
      {"https://lichess.org/@/x",
       "URL Lichess non riconosciuto: usa il link di una partita (lichess.org/xxxxxxxx)."},
      {"https://www.chess.com/news",
       "URL Chess.com non riconosciuto: usa il link di una partita o del profilo."},
      {"@/magnus", "Non è né un URL di partita né un nome utente valido."},
      {"a", "Non è né un URL di partita né un nome utente valido."},
      {"name with spaces", "Non è né un URL di partita né un nome utente valido."},
      {"nàme", "Non è né un URL di partita né un nome utente valido."},
      {"../../etc/passwd", "Non è né un URL di partita né un nome utente valido."},
      {std::string("ab\0cd", 5), "Non è né un URL di partita né un nome utente valido."},
      {"abcdefghijklmnopqrstuvwxyz012345", "Non è né un URL di partita né un nome utente valido."},
  };
  for (const RefusedCase& c : cases) {
    auto read = readImportInput(c.input, Site::Lichess, OnlineOrigins{});
    ASSERT_TRUE(std::holds_alternative<ImportInputError>(read)) << c.input;
    EXPECT_EQ(std::get<ImportInputError>(read).message, c.message) << c.input;
  }
}

TEST(ImportInput, CountIsClampedAndRoundedDown) {
  // The count stays within 1..50 and fractions are cut down (7.9 gives 7). Missing, zero and
  // negative counts become 1.
  EXPECT_EQ(clampGameCount(0), 1);
  EXPECT_EQ(clampGameCount(std::nullopt), 1);
  EXPECT_EQ(clampGameCount(75), 50);
  EXPECT_EQ(clampGameCount(7.9), 7);
  EXPECT_EQ(clampGameCount(-3), 1);
}

}  // namespace
}  // namespace quorvel::io
