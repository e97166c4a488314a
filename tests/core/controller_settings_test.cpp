// Reactions to settings changes: modes, engine options, clock settings, the settings panel's events,
// sounds and the settings' own save failures.

#include <string>
#include <vector>

#include "controller_fixture.h"

namespace quorvel::core {
namespace {

using SettingsReactionTest = ControllerTest;

TEST_F(SettingsReactionTest, EnteringAnalysisTurnsAnalysisOn) {
  RecordingSeams seams;
  AppController& app = start(seams.all());
  ASSERT_FALSE(app.settings().get().analysisOn);
  events.clear();
  seams.take();
  // Entering analysis changes the mode, and the controller reacts by also setting analysisOn.
  app.setMode(Mode::Analysis);
  EXPECT_TRUE(app.settings().get().analysisOn);
  EXPECT_EQ(app.settings().get().mode, Mode::Analysis);
  EXPECT_EQ(events, (std::vector<std::string>{"settings", "position", "settings", "position"}))
      << "the nested change for analysisOn is handled first";
  // Each of the two changes syncs the engine, but only the mode change also reaches the clock.
  // This matches the order of the two settings and position events.
  EXPECT_EQ(seams.take(), (std::vector<std::string>{"engine.sync", "clock.onSettingsChange", "engine.sync"}));
  EXPECT_EQ(stored(kSettingsKey)->at("analysisOn"), true);

  // Turning analysis off while in play does not stick, because entering analysis forces it on
  // again.
  app.setMode(Mode::Play);
  app.settings().set({{"analysisOn", false}});
  app.setMode(Mode::Analysis);
  EXPECT_TRUE(app.settings().get().analysisOn) << "even when it was switched off before";
}

TEST_F(SettingsReactionTest, EnteringPlayTakesTheUserSideUnlessRandom) {
  putSettings({{"mode", "two"}, {"playerColor", "black"}});
  AppController& app = start();
  // In two-player mode the stored black side does not turn the board.
  EXPECT_EQ(app.orientation(), Orientation::White) << "only mode play turns the board at start";
  app.setMode(Mode::Play);
  EXPECT_EQ(app.humanColor(), 'b');
  EXPECT_EQ(app.orientation(), Orientation::Black);

  // In two-player mode the board is flipped to Black by hand and the colour is set to random.
  // Entering play then keeps side 'b' and that orientation.
  app.setMode(Mode::Two);
  app.settings().set({{"playerColor", "random"}});
  app.flip();
  app.setMode(Mode::Play);
  EXPECT_EQ(app.humanColor(), 'b') << "random keeps the side";
  EXPECT_EQ(app.orientation(), Orientation::Black) << "but the board faces it";
}

TEST_F(SettingsReactionTest, EngineAndClockHearOnlyTheirKeys) {
  RecordingSeams seams;
  AppController& app = start(seams.all());
  // Each row pairs a settings patch with the seam calls it should cause. Hash and threads go to
  // applyOptions, clock keys go to the clock, and every real change ends in engine.sync. Repeating
  // skill 3 is not a change, so it causes no call.
  const std::vector<std::pair<StoredJson, std::vector<std::string>>> cases{
      {{{"hash", 64}}, {"engine.applyOptions", "engine.sync"}},
      {{{"threads", 2}, {"clockInc", 3}}, {"engine.applyOptions", "clock.onSettingsChange", "engine.sync"}},
      {{{"clockOn", true}}, {"clock.onSettingsChange", "engine.sync"}},
      {{{"skill", 3}}, {"engine.sync"}},
      {{{"skill", 3}}, {}},
  };
  for (const auto& [change, expected] : cases) {
    seams.take();
    app.settings().set(change);
    EXPECT_EQ(seams.take(), expected) << change.dump();
  }
}

// Only the first move's sound is recorded, at volume 0.4. Volume 0 silences the second move and
// sound off silences the third.
TEST_F(SettingsReactionTest, SoundsFollowTheSoundAndVolumeSettings) {
  putSettings({{"mode", "two"}, {"volume", 0.4}});
  AppController& app = start();
  userMoves({"e2e4"});
  ASSERT_EQ(sounds.played().size(), 1u);
  EXPECT_EQ(sounds.played().front().volume, 0.4);
  app.settings().set({{"volume", 0}});
  userMoves({"e7e5"});
  app.settings().set({{"volume", 1}, {"sound", false}});
  userMoves({"g1f3"});
  EXPECT_EQ(sounds.played().size(), 1u);
}

// Two failing writes produce one toast, yet the latest value is still applied in memory.
TEST_F(SettingsReactionTest, FailedSettingsSaveShowsItsToastOnce) {
  AppController& app = start();
  storage.setFailing(true);
  app.settings().set({{"skill", 5}});
  app.settings().set({{"skill", 6}});
  EXPECT_EQ(toastTexts(),
            std::vector<std::string>{"Impostazioni non salvate: scrittura non riuscita (I/O error). Esporta "
                                     "il PGN o usa «Svuota archivio»."});
  EXPECT_EQ(app.settings().get().skill, 6) << "in force for this run";
}

}  // namespace
}  // namespace quorvel::core
