/*
 * Tests loading of the opening list. The list text comes from fake resources and is parsed as
 * background work, which starts either when the idle timeout passes on the scheduler or when
 * loadOpenings is called. The fixture wires the fakes into openingsPorts before start, so each
 * test advances time and then finishes the fake worker's jobs by hand. The checks cover naming the
 * current opening, offering book moves, loading only once, rejecting text that is not
 * tab-separated, and dropping a result that arrives after the controller is gone.
 */
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "core/bridge/openings_part.h"
#include "support/fake_background_work.h"
#include "support/fake_resources.h"

namespace quorvel::core {
namespace {

// The list is tab-separated, with a header row and CRLF line ends. After e4 e5 Nf3 Nc6, only C20's
// two plies have all been played, so C20 names the position. C60 and C50 each go one ply further,
// which gives the two book moves Bb5 and Bc4.
constexpr const char* kList =
    "eco\tname\tpgn\r\n"
    "C20\tKing's Pawn Game\t1. e4 e5\r\n"
    "C60\tRuy Lopez\t1. e4 e5 2. Nf3 Nc6 3. Bb5\r\n"
    "C50\tItalian Game\t1. e4 e5 2. Nf3 Nc6 3. Bc4\r\n";

class OpeningsTest : public ControllerTest {
 protected:
  // Settings, the list file and the ports are all set before start(), so they are in place for the
  // controller it returns.
  AppController& startWithList(std::string text) {
    putSettings({{"mode", "two"}});
    files.add(std::string(OpeningsBook::kListPath), std::move(text));
    openingsPorts = OpeningsPorts{&files, &background};
    return start();
  }
  // Counts the "openings" events in the fixture's record. Each completed load should add exactly
  // one.
  int openingsEvents() const {
    return static_cast<int>(std::count(events.begin(), events.end(), "openings"));
  }

  testing::FakeResources files;
  testing::FakeBackgroundWork background;
};

TEST_F(OpeningsTest, LoadsOnTheWorkerWhenIdleThenNamesAndOffersBookMoves) {
  AppController& c = startWithList(kList);
  EXPECT_EQ(openingsPart(c)["loaded"], false);
  EXPECT_EQ(openingsPart(c)["book"], StoredJson::array());
  // Nothing is loaded at start. Once the idle timeout passes, one job is queued, and the book
  // stays unloaded until the fake worker finishes that job.
  scheduler.advance(OpeningsBook::kIdleTimeoutMs);
  ASSERT_EQ(background.pending(), 1u);
  EXPECT_FALSE(c.openings().loaded());
  background.finishAll();
  EXPECT_EQ(openingsEvents(), 1);

  userMoves({"e2e4", "e7e5", "g1f3", "b8c6"});
  StoredJson part = openingsPart(c);
  // The text joins the ECO code and the name with a middle dot.
  EXPECT_EQ(part["current"]["text"], "C20 \u00b7 King's Pawn Game");
  // Both three-move entries continue from here. Each one gives a book move with its SAN, its
  // from-square and the opening it leads to.
  ASSERT_EQ(part["book"].size(), 2u);
  EXPECT_EQ(part["book"][0]["san"], "Bb5");
  EXPECT_EQ(part["book"][0]["from"], "f1");
  EXPECT_EQ(part["book"][0]["opening"]["name"], "Ruy Lopez");
  EXPECT_EQ(part["book"][1]["san"], "Bc4");

  // Out of the book: the name stays, the book empties.
  userMoves({"f1b5", "a7a6"});
  part = openingsPart(c);
  EXPECT_EQ(part["current"]["name"], "Ruy Lopez");
  EXPECT_EQ(part["book"], StoredJson::array());

  // A second request loads nothing again.
  c.loadOpenings();
  EXPECT_EQ(background.pending(), 0u);
}

// Calling loadOpenings before the timeout queues the job at once. The later timeout then queues
// nothing, because the list is already loaded.
TEST_F(OpeningsTest, APageReportingIdleLoadsAtOnceAndTheTimeOutThenDoesNothing) {
  AppController& c = startWithList(kList);
  c.loadOpenings();
  ASSERT_EQ(background.pending(), 1u);
  background.finishAll();
  scheduler.advance(OpeningsBook::kIdleTimeoutMs);
  EXPECT_EQ(background.pending(), 0u);
  EXPECT_EQ(openingsEvents(), 1);
}

TEST_F(OpeningsTest, AListThatIsNotTheListLeavesTheViewsEmptyAndIsNotTriedAgain) {
  // One text is an HTML page and the other has a comma-separated header. After two requests for
  // each, nothing waits on the worker, nothing is loaded, no event fires and no toast appears.
  for (std::string text : {std::string("<!DOCTYPE html>\n<html></html>"), std::string("eco,name,pgn\n")}) {
    AppController& c = startWithList(text);
    c.loadOpenings();
    c.loadOpenings();
    EXPECT_EQ(background.pending(), 0u);
    EXPECT_FALSE(c.openings().loaded());
    EXPECT_EQ(openingsPart(c)["current"], nullptr);
    EXPECT_EQ(openingsEvents(), 0);
    EXPECT_TRUE(toasts.empty());
  }
}

TEST_F(OpeningsTest, AnIndexFinishedAfterTheControllerIsGoneIsDropped) {
  startWithList(kList);
  controller->loadOpenings();
  // The controller is destroyed while the job is still pending. Finishing the job afterwards must
  // emit no event.
  dropCore();
  background.finishAll();
  EXPECT_EQ(openingsEvents(), 0);
}

}  // namespace
}  // namespace quorvel::core
