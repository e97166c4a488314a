/*
 * Tests MoveTree, a tree of GameNodes under a root built from a FEN. It covers adding children
 * with duplicate detection, removing subtrees, promoting variations, walking the main line and
 * index paths, and copying with clone and truncatedTo. It also builds, walks, copies and destroys
 * very deep trees inside runWithSmallStack. Nodes come from bare pawn moves made by record, and
 * SmallTree builds the fixture drawn above it.
 */
#include "game/move_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/types.h"
#include "small_stack.h"

namespace quorvel::game {
namespace {

// The tree never checks legality, so plain moves are enough to shape it; the side is read from the rank.
struct Record {
  chess::Move move;
  std::string san;
};

// The squares are parsed from the first two and next two characters, and parseSquare's result is
// dereferenced unchecked, so both must be valid squares. For example, "e7e5" has rank '7' > '4',
// so its colour is 1, and its SAN is the UCI text itself.
Record record(const std::string& uci) {
  chess::Move move{};
  move.from = static_cast<std::uint8_t>(*chess::parseSquare(uci.substr(0, 2)));
  move.to = static_cast<std::uint8_t>(*chess::parseSquare(uci.substr(2, 2)));
  move.piece = chess::kPawn;
  move.flags = chess::kNormal;
  move.color = uci[1] <= '4' ? 0 : 1;
  return Record{move, uci};
}

GameNode& add(MoveTree& tree, GameNode& parent, const Record& r) {
  return tree.addChild(parent, r.move, r.san);
}

std::vector<int> idsOf(const std::vector<GameNode*>& nodes) {
  std::vector<int> ids;
  for (const GameNode* node : nodes) ids.push_back(node->id());
  return ids;
}

// root ─ e4(1) ─ e5(2) ─ Nf3(3)
//      │       └ c5(4) ─ Nc3(6)
//      └ d4(5)
struct SmallTree : ::testing::Test {
  // Members are initialised in declaration order, which fixes the ids shown in the diagram: d4 is
  // added before Nc3, so it takes 5 and Nc3 takes 6.
  MoveTree tree{chess::kStartFen};
  GameNode& e4 = add(tree, tree.root(), record("e2e4"));
  GameNode& e5 = add(tree, e4, record("e7e5"));
  GameNode& nf3 = add(tree, e5, record("g1f3"));
  GameNode& c5 = add(tree, e4, record("c7c5"));
  GameNode& d4 = add(tree, tree.root(), record("d2d4"));
  GameNode& nc3 = add(tree, c5, record("b1c3"));
};

TEST(MoveTreeRoot, TakesColourAndMoveNumberFromTheFen) {
  struct Case {
    const char* fen;
    char color;
    long long moveNumber;
  };
  // The root's colour is the side that made the last move, so a FEN with black to move gives 'w'.
  // A move number of 0, a non-numeric one or a missing one falls back to 1.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 23", 'w', 23}, {"4k3/8/8/8/8/8/8/4K3 w - - 0 23", 'b', 23},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", 'b', 1},   {"4k3/8/8/8/8/8/8/4K3 b - - 0 x", 'w', 1},
      {"4k3/8/8/8/8/8/8/4K3 b - -", 'w', 1},
  };
  for (const Case& c : cases) {
    MoveTree tree(c.fen);
    EXPECT_EQ(tree.root().color, c.color) << c.fen;
    EXPECT_EQ(tree.root().moveNumber, c.moveNumber) << c.fen;
    EXPECT_EQ(tree.rootFen(), c.fen);
    EXPECT_EQ(tree.root().id(), 0);
    EXPECT_EQ(tree.get(0), &tree.root());
    EXPECT_EQ(tree.nextId(), 1);
  }
}

TEST_F(SmallTree, AddingAnExistingMoveReturnsTheSameNodeUnchanged) {
  // This has the same squares under e4 but a different SAN: the existing e5 node comes back with
  // its SAN unchanged, and no id is used, so nextId stays 7 after six nodes.
  Record again = record("e7e5");
  again.san = "changed";
  EXPECT_EQ(&add(tree, e4, again), &e5);
  EXPECT_EQ(e5.san, "e7e5");
  EXPECT_EQ(tree.nextId(), 7);

  EXPECT_EQ(e4.children(), (std::vector<GameNode*>{&e5, &c5}));
  EXPECT_EQ(c5.ply(), 2);
  EXPECT_EQ(c5.parent(), &e4);
  EXPECT_EQ(tree.get(4), &c5);
}

TEST_F(SmallTree, RemoveDropsTheSubtreeAndNeverReusesIds) {
  // Removing c5 also drops its child Nc3 (id 6), while d4 keeps id 5.
  tree.remove(c5);
  EXPECT_EQ(e4.children(), (std::vector<GameNode*>{&e5}));
  EXPECT_EQ(tree.get(4), nullptr);
  EXPECT_EQ(tree.get(6), nullptr);
  EXPECT_EQ(tree.get(5), &d4);
  EXPECT_EQ(idsOf(tree.allNodes()), (std::vector<int>{1, 2, 3, 5}));

  // The re-added c5 takes the next id, 7, not the freed 4 or 6.
  EXPECT_EQ(add(tree, e4, record("c7c5")).id(), 7);

  tree.remove(tree.root());  // nothing for the root
  // allNodes excludes the root: it holds the four remaining moves plus the new c5.
  EXPECT_EQ(tree.allNodes().size(), 5u);
}

TEST_F(SmallTree, PromoteChangesOnlyOneLevel) {
  // e6 becomes e4's third child; promoting it moves it to the front, and e5 and c5 keep their
  // order behind it.
  GameNode& e6 = add(tree, e4, record("e7e6"));
  tree.promote(e6);
  EXPECT_EQ(e4.children(), (std::vector<GameNode*>{&e6, &e5, &c5}));
  EXPECT_FALSE(MoveTree::isOnMainline(nc3));
  tree.promote(nc3);  // already first
  EXPECT_EQ(c5.children(), (std::vector<GameNode*>{&nc3}));
  // With d4 first under the root, the main line ends at d4, which has no children: ids 0 and 5.
  tree.promote(d4);
  EXPECT_EQ(tree.root().children(), (std::vector<GameNode*>{&d4, &e4}));
  EXPECT_EQ(idsOf(tree.mainline()), (std::vector<int>{0, 5}));
}

TEST_F(SmallTree, WalksFollowFirstChildrenAndIndexes) {
  EXPECT_EQ(idsOf(tree.mainline()), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(idsOf(tree.pathTo(nc3)), (std::vector<int>{0, 1, 4, 6}));
  EXPECT_TRUE(MoveTree::isOnMainline(tree.root()));
  EXPECT_TRUE(MoveTree::isOnMainline(nf3));
  EXPECT_FALSE(MoveTree::isOnMainline(nc3));
  EXPECT_EQ(&MoveTree::lineEnd(c5), &nc3);
  EXPECT_EQ(&MoveTree::lineEnd(nf3), &nf3);
  // allNodes is pre-order without the root: c5's subtree (4, 6) comes before its later sibling d4
  // (5).
  EXPECT_EQ(idsOf(tree.allNodes()), (std::vector<int>{1, 2, 3, 4, 6, 5}));

  // Each entry is a child index, one per level below the root: e4 is child 0 of the root, c5 child
  // 1 of e4, and Nc3 child 0 of c5.
  EXPECT_EQ(MoveTree::indexPath(nc3), (std::vector<int>{0, 1, 0}));
  EXPECT_TRUE(MoveTree::indexPath(tree.root()).empty());
  for (const GameNode* node : tree.allNodes()) {
    EXPECT_EQ(&tree.nodeAtPath(MoveTree::indexPath(*node)), node);
  }
  // Indexes that name no existing child are not followed. Each of these paths resolves to the last
  // node reached before such an index, and an empty path gives the root.
  EXPECT_EQ(&tree.nodeAtPath({0, 1, 0, 0, 3}), &nc3);
  EXPECT_EQ(&tree.nodeAtPath({0, 5}), &e4);
  EXPECT_EQ(&tree.nodeAtPath({-1}), &tree.root());
  EXPECT_EQ(&tree.nodeAtPath({}), &tree.root());
}

TEST_F(SmallTree, TruncatedToCopiesThePathWithFreshIds) {
  nc3.comment = "sharp";
  nc3.nags = std::vector<int>{1, 14};
  nc3.eval = Evaluation{chess::Score::centipawns(30), 12, "g8f6", std::nullopt};
  nc3.clk = 5000;
  tree.root().eval = Evaluation{chess::Score::centipawns(20), 10, std::nullopt, std::nullopt};

  // Only the root-to-Nc3 path survives, as three nodes numbered afresh 1 to 3. Annotations, clock,
  // ply and the root's evaluation are carried over.
  MoveTree copy = tree.truncatedTo(nc3);
  const auto all = copy.allNodes();
  ASSERT_EQ(idsOf(all), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(all[1]->uci(), "c7c5");
  EXPECT_EQ(all[2]->comment, "sharp");
  EXPECT_EQ(all[2]->eval, nc3.eval);
  EXPECT_EQ(all[2]->clk, 5000);
  EXPECT_EQ(all[2]->ply(), 3);
  EXPECT_EQ(copy.root().eval, tree.root().eval);
  // The copied NAGs are a separate vector: appending 99 leaves the source at {1, 14}.
  all[2]->nags->push_back(99);
  EXPECT_EQ(nc3.nags, (std::vector<int>{1, 14}));

  // Truncating to the root keeps no moves but the same starting FEN.
  MoveTree rootOnly = tree.truncatedTo(tree.root());
  EXPECT_TRUE(rootOnly.allNodes().empty());
  EXPECT_EQ(rootOnly.rootFen(), tree.rootFen());
}

TEST_F(SmallTree, CloneKeepsIdsAndIsIndependent) {
  // d4 goes first so the clone has a gap at id 5, which it must keep rather than renumber.
  tree.remove(d4);
  MoveTree copy = tree.clone();
  EXPECT_EQ(copy.nextId(), tree.nextId());
  EXPECT_EQ(idsOf(copy.allNodes()), idsOf(tree.allNodes()));
  EXPECT_EQ(copy.get(5), nullptr);
  ASSERT_NE(copy.get(6), nullptr);
  // Parent links point to nodes inside the copy, not to the source's nodes.
  EXPECT_EQ(copy.get(6)->parent(), copy.get(4));
  EXPECT_NE(copy.get(6), &nc3);
  // Removing e4's subtree in the copy leaves all five of the source's nodes in place.
  copy.remove(*copy.get(1));
  EXPECT_EQ(tree.allNodes().size(), 5u);
}

TEST_F(SmallTree, OperationsIgnoreNodesOfAnotherTree) {
  // The clone's nodes have the same ids and moves as this tree's but are distinct objects. Remove
  // and promote given them must leave this tree's e4 children as they were.
  MoveTree other = tree.clone();
  tree.remove(*other.get(4));
  tree.promote(*other.get(4));
  EXPECT_FALSE(tree.contains(*other.get(4)));
  EXPECT_EQ(e4.children(), (std::vector<GameNode*>{&e5, &c5}));
}

// Every level is one node, so any per-level recursion in building, walking, copying or destroying
// would go this many frames deep inside runWithSmallStack.
constexpr int kDeepLine = 20000;
constexpr int kNestedVariations = 10000;

TEST(DeepMoveTree, LongLineIsBuiltWalkedAndDestroyedWithoutRecursion) {
  testing::runWithSmallStack([] {
    MoveTree tree(chess::kStartFen);
    GameNode* at = &tree.root();
    // Alternating g1f3 and g8f6 makes one line of 20000 nodes. The last node's ply equals the
    // count, and mainline includes the root, hence the +1.
    for (int i = 0; i < kDeepLine; ++i) at = &add(tree, *at, record(i % 2 ? "g8f6" : "g1f3"));
    EXPECT_EQ(at->ply(), kDeepLine);
    EXPECT_EQ(tree.allNodes().size(), static_cast<std::size_t>(kDeepLine));
    EXPECT_EQ(tree.mainline().size(), static_cast<std::size_t>(kDeepLine) + 1);
    EXPECT_EQ(&tree.nodeAtPath(MoveTree::indexPath(*at)), at);
    EXPECT_TRUE(MoveTree::isOnMainline(*at));
    MoveTree copy = tree.clone();
    MoveTree cut = tree.truncatedTo(*at);
    EXPECT_EQ(cut.allNodes().size(), static_cast<std::size_t>(kDeepLine));
    // Removing the root's only child drops all 20000 nodes in one call.
    tree.remove(*tree.root().children().front());
    EXPECT_TRUE(tree.allNodes().empty());
  });
}

TEST(DeepMoveTree, NestedVariationsAreBuiltWalkedAndDestroyedWithoutRecursion) {
  testing::runWithSmallStack([] {
    MoveTree tree(chess::kStartFen);
    GameNode* at = &tree.root();
    for (int i = 0; i < kNestedVariations; ++i) {
      // At each level e2e4 becomes the first child and d2d4 the second, and the walk continues
      // into d2d4. The deepest node's path is therefore 10000 ones, and it lies off the main line.
      add(tree, *at, record("e2e4"));
      at = &add(tree, *at, record("d2d4"));  // each variation opens the next one
    }
    EXPECT_EQ(tree.allNodes().size(), 2u * kNestedVariations);
    EXPECT_EQ(MoveTree::indexPath(*at), std::vector<int>(kNestedVariations, 1));
    EXPECT_FALSE(MoveTree::isOnMainline(*at));
    MoveTree copy = tree.clone();
    EXPECT_EQ(copy.allNodes().size(), 2u * kNestedVariations);
    // The root's second child heads the nested chain of 19999 nodes; removing it leaves only the
    // first e2e4.
    tree.remove(*tree.root().children()[1]);
    EXPECT_EQ(tree.allNodes().size(), 1u);
  });
}

}  // namespace
}  // namespace quorvel::game
