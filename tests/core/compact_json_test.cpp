/*
 * Builds a large stored game, wraps it in CompactJson and checks that the value, the text dump()
 * gives, writability and equality all come back intact. A second test checks a string with a byte
 * that is not UTF-8. It expects that byte to read back as U+FFFD and the value to be marked not
 * writable.
 */
#include "core/storage/compact_json.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::core {
namespace {

TEST(CompactJsonTest, GivesBackTheValueAndTheTextStorageWrites) {
  std::string moves;
  // Each of the 200 node objects points with "p" at the one before it, which makes the stored game
  // large before it is wrapped.
  for (int i = 0; i < 200; ++i) moves += R"({"p":)" + std::to_string(i - 1) + R"(,"u":"e2e4","k":300000},)";
  const StoredJson game =
      StoredJson::parse(R"({"v":2,"headers":{"White":"Rossi, Mario","Black":"Bianchi"},"nodes":[)" + moves +
                        R"({"p":0,"u":"d2d4"}]})");
  const CompactJson held(game);
  EXPECT_EQ(held.value(), game);
  EXPECT_EQ(held.text(), game.dump());
  EXPECT_TRUE(held.writable());
  EXPECT_EQ(held, CompactJson(game));
  EXPECT_NE(held, CompactJson(StoredJson{{"v", 2}}));

  // A default-built CompactJson holds JSON null, so its text is the four letters "null".
  EXPECT_EQ(CompactJson().text(), "null");
  EXPECT_TRUE(CompactJson().value().is_null());
}

TEST(CompactJsonTest, TextThatIsNotUtf8IsKeptReadableButNotWritable) {
  const CompactJson held(StoredJson{{"White", std::string("Ros\xff")}});
  EXPECT_FALSE(held.writable());
  EXPECT_EQ(held.value().at("White"), "Ros\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quorvel::core
