/*
 * Checks that HeapOptional reads, writes, compares and resets like std::optional, including
 * comparison with nullopt, plain values and std::optional, and that its copies hold separate
 * values.
 */
#include "game/heap_optional.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::game {
namespace {

TEST(HeapOptional, ReadsAndWritesLikeAnOptional) {
  HeapOptional<std::string> text;
  EXPECT_FALSE(text);
  EXPECT_EQ(text, std::nullopt);
  EXPECT_EQ(text.value_or("none"), "none");

  text = "uno";
  EXPECT_EQ(text, "uno");
  EXPECT_EQ(text, std::optional<std::string>("uno"));
  *text += " due";
  EXPECT_EQ(text->size(), 7u);

  text = std::optional<std::string>();
  EXPECT_FALSE(text.has_value());
  text = std::optional<std::string>("tre");
  EXPECT_EQ(std::optional<std::string>(text), "tre");
  text.reset();
  EXPECT_NE(text, "tre");
  EXPECT_EQ(text, HeapOptional<std::string>());
}

TEST(HeapOptional, CopiesAreIndependent) {
  HeapOptional<std::vector<int>> nags;
  nags.emplace().push_back(1);
  // The copy gets its own vector: pushing 14 into it leaves nags at {1}, so the two compare
  // unequal.
  HeapOptional<std::vector<int>> copy = nags;
  copy->push_back(14);
  EXPECT_EQ(nags, (std::vector<int>{1}));
  EXPECT_EQ(copy, (std::vector<int>{1, 14}));
  EXPECT_NE(nags, copy);

  copy = nags;
  EXPECT_EQ(copy, nags);
  // Assigning an empty HeapOptional clears only copy; nags keeps its value for the move below.
  copy = HeapOptional<std::vector<int>>();
  EXPECT_FALSE(copy);
  EXPECT_TRUE(nags);
  HeapOptional<std::vector<int>> moved = std::move(nags);
  EXPECT_EQ(moved, (std::vector<int>{1}));
}

}  // namespace
}  // namespace quorvel::game
