// review: every game of a PGN file reviewed by the engine, as the window's full review does, written back
// as PGN with categories, evaluations and accuracies (or as JSON).

#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/engine_launch.h"
#include "game/pgn_reader.h"
#include "host/app/engine_setup_for_host.h"
#include "host/app/glib_scheduler.h"
#include "host/app/logic_gate.h"
#include "host/engine/process_engine_channel.h"
#include "tools/cli/commands.h"
#include "tools/cli/review_options.h"
#include "tools/cli/review_output.h"
#include "tools/cli/review_progress.h"
#include "tools/cli/review_runner.h"
#include "tools/cli/review_writer.h"

namespace quorvel::cli {
namespace {

constexpr std::string_view kEngineUnavailablePrefix = "Quorvel non disponibile: ";

engine::FileKind probeFile(const std::string& path) {
  if (access(path.c_str(), F_OK) != 0) return engine::FileKind::Missing;
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return engine::FileKind::Directory;
  return access(path.c_str(), X_OK) == 0 ? engine::FileKind::Executable : engine::FileKind::Regular;
}

// The engine's argument vector: the executable the user named, else the engine the window would start.
engine::LaunchOutcome planEngine(const ReviewOptions& options) {
  if (options.engine) return engine::planCustomLaunch(*options.engine, probeFile);
  // One build whatever --jobs says, so that the figures do not depend on it.
  return host::singleThreadedEngineSetupForHost().plan();
}

struct Interruption {
  GMainLoop* loop;
  bool interrupted;
  static gboolean handle(gpointer data) {
    auto* self = static_cast<Interruption*>(data);
    self->interrupted = true;
    g_main_loop_quit(self->loop);
    return G_SOURCE_CONTINUE;
  }
};

std::string gameLabel(std::size_t number) {
  return "Partita " + std::to_string(number);
}

}  // namespace

int reviewCommand(const Args& args, Streams io) {
  auto read = readReviewOptions(args);
  if (auto* problem = std::get_if<std::string>(&read)) return usageError(io, "review", *problem);
  const ReviewOptions options = std::get<ReviewOptions>(std::move(read));

  const auto text = readInput(options.input, io);
  if (!text) return 1;
  std::vector<game::RawGame> raw = game::splitGames(*text);
  if (raw.empty()) {
    io.err << game::kNoGameMessage << "\n";
    return 1;
  }
  const std::size_t games = raw.size();

  std::string openError;
  std::optional<ReplacedFile> file =
      options.output ? ReplacedFile::open(*options.output, &openError) : std::optional<ReplacedFile>();
  if (options.output && !file) {
    io.err << openError << "\n";
    return 1;
  }
  engine::LaunchOutcome plan = planEngine(options);
  if (const auto* message = std::get_if<std::string>(&plan)) {
    io.err << kEngineUnavailablePrefix << *message << "\n";
    return 1;
  }

  ReviewOutput output(io.out, std::move(file));
  if (options.json) output.write(jsonOpening(options.depth));
  OrderedWriter writer(output, options.json, games);

  // Every game is read once first: the unreadable ones are reported and skipped, and the work is known.
  std::deque<ReviewJob> jobs;
  std::vector<ReviewedGame> unreadable;
  std::size_t positions = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    auto game = game::readGame(raw[i]);
    if (auto* error = std::get_if<game::PgnError>(&game)) {
      unreadable.push_back(
          ReviewedGame{i + 1, headersOnly(std::move(raw[i].headers)), std::nullopt, error->message});
      continue;
    }
    const std::size_t gamePositions = std::get<game::ReadGame>(game).tree.mainline().size();
    positions += gamePositions;
    jobs.push_back(ReviewJob{i + 1, std::move(raw[i]), gamePositions});
  }
  raw.clear();

  host::LogicGate gate(host::glibDefer());
  host::GlibScheduler scheduler(gate);
  host::ProcessEngineChannelFactory factory(
      [&gate](std::function<void()> task) { gate.run(std::move(task)); });
  ReviewProgress progress(io.err, isatty(STDERR_FILENO) == 1, jobs.size(), positions,
                          [&scheduler] { return scheduler.monotonicMs(); });

  std::size_t failed = unreadable.size();
  std::size_t abandoned = 0;
  for (ReviewedGame& game : unreadable) {
    progress.message(gameLabel(game.number) + " saltata: " + *game.error);
    writer.add(std::move(game));
  }

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::optional<ReviewRunner> runner;
  runner.emplace(
      factory, scheduler,
      ReviewRunnerSetup{std::get<engine::LaunchPlan>(plan).arguments, options.depth, options.jobs},
      ReviewRunnerEvents{
          .onPosition = [&] { progress.positionDone(); },
          .onGame =
              [&](ReviewedGame reviewed) {
                if (reviewed.error) {
                  ++failed;
                  if (reviewed.abandoned) {
                    ++abandoned;
                  } else {
                    progress.message(gameLabel(reviewed.number) + " non analizzata: " + *reviewed.error);
                  }
                }
                progress.gameDone();
                writer.add(std::move(reviewed));
              },
          .onEngineUnavailable =
              [&](const std::string& message) {
                progress.message(std::string(kEngineUnavailablePrefix) + message);
              },
          .onFinished = [&] { g_main_loop_quit(loop); },
      });
  // Ctrl+C (or a polite kill) ends the run cleanly: the engines stop and no half-written file is left.
  Interruption interruption{loop, false};
  const guint onInterrupt = g_unix_signal_add(SIGINT, &Interruption::handle, &interruption);
  const guint onTerminate = g_unix_signal_add(SIGTERM, &Interruption::handle, &interruption);
  runner->run(std::move(jobs));
  g_main_loop_run(loop);
  g_source_remove(onInterrupt);
  g_source_remove(onTerminate);
  // The engines still running are told to end; every one is waited for, so that none is left behind
  // as a zombie and `time` counts their work.
  runner.reset();
  while (factory.unreapedProcesses() > 0) g_main_context_iteration(nullptr, TRUE);
  g_main_loop_unref(loop);
  progress.finish();
  if (interruption.interrupted) {
    io.err << "Analisi interrotta.\n";
    return 130;
  }

  if (options.json) output.write(jsonClosing());
  if (abandoned > 0) io.err << abandoned << " partite non analizzate.\n";
  if (failed > 0) io.err << "Analizzate " << games - failed << " partite su " << games << ".\n";
  // A PGN file without a single reviewed game would only replace the target with nothing.
  const bool keep = options.json || failed < games;
  if (!output.close(keep)) {
    io.err << (output.target().empty() ? std::string("Impossibile scrivere sull'uscita standard.")
                                       : "Impossibile scrivere il file: " + output.target())
           << "\n";
    return 1;
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace quorvel::cli
