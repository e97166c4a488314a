// review: every game of a PGN file reviewed by the engine, as the window's full review does, written back
// as PGN with categories, evaluations and accuracies (or as JSON). The input is read as it comes and
// each game goes to an engine once complete, so that `quorvel review -` works as a filter.

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "engine/engine_launch.h"
#include "game/pgn_reader.h"
#include "host/app/engine_setup_for_host.h"
#include "host/app/glib_scheduler.h"
#include "host/app/logic_gate.h"
#include "host/engine/process_engine_channel.h"
#include "tools/cli/commands.h"
#include "tools/cli/input_reader.h"
#include "tools/cli/pgn_game_feed.h"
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
  return host::singleThreadedEngineSetupForHost().plan(1);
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

// The input's descriptor, owned when it is a file the command opened.
struct Input {
  int fd = -1;
  bool owned = false;
  Input() = default;
  Input(int descriptor, bool own) : fd(descriptor), owned(own) {}
  Input(Input&& other) noexcept : fd(std::exchange(other.fd, -1)), owned(other.owned) {}
  Input& operator=(Input&&) = delete;
  ~Input() {
    if (owned && fd >= 0) close(fd);
  }
  // A file on disk is read whole as fast as it comes; a pipe or a terminal only as far as the engines
  // need, so that a long stream is not held in memory.
  bool regularFile() const {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  }
};

std::optional<Input> openInput(const std::string& path) {
  if (path == "-") return Input(STDIN_FILENO, false);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return Input(fd, true);
}

}  // namespace

int reviewCommand(const Args& args, Streams io) {
  auto read = readReviewOptions(args);
  if (auto* problem = std::get_if<std::string>(&read)) return usageError(io, "review", *problem);
  const ReviewOptions options = std::get<ReviewOptions>(std::move(read));

  std::optional<Input> input = openInput(options.input);
  if (!input) {
    io.err << "Impossibile leggere il file: " << options.input << "\n";
    return 1;
  }
  const bool readAhead = input->regularFile();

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
  OrderedWriter writer(output, options.json, options.json ? jsonOpening(options.depth) : std::string());

  host::LogicGate gate(host::glibDefer());
  host::GlibScheduler scheduler(gate);
  host::ProcessEngineChannelFactory factory(
      [&gate](std::function<void()> task) { gate.run(std::move(task)); });
  ReviewProgress progress(io.err, isatty(STDERR_FILENO) == 1,
                          [&scheduler] { return scheduler.monotonicMs(); });

  std::size_t games = 0;
  std::size_t failed = 0;
  std::size_t abandoned = 0;
  bool readFailed = false;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::optional<InputReader> reader;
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
                // No game will be reviewed: the rest of the input is not waited for.
                reader.reset();
                runner->close();
              },
          .onGameTaken =
              [&] {
                if (reader && runner->wantsMore()) reader->resume();
              },
          .onFinished = [&] { g_main_loop_quit(loop); },
      });

  // Each game is read once as it arrives: an unreadable one is reported and skipped in its turn, and
  // the others are counted for the progress line and kept as text until an engine takes them.
  PgnGameFeed feed;
  auto take = [&](std::vector<game::RawGame> raw) {
    for (game::RawGame& text : raw) {
      const std::size_t number = ++games;
      auto game = game::readGame(text);
      if (auto* error = std::get_if<game::PgnError>(&game)) {
        ++failed;
        progress.message(gameLabel(number) + " saltata: " + error->message);
        writer.add(ReviewedGame{number, headersOnly(std::move(text.headers)), std::nullopt, error->message});
        continue;
      }
      const std::size_t positions = std::get<game::ReadGame>(game).tree.mainline().size();
      progress.gameRead(positions);
      runner->add(ReviewJob{number, std::move(text), positions});
    }
    if (reader && !readAhead && !runner->wantsMore()) reader->pause();
  };
  reader.emplace(input->fd, InputReader::Events{
                                .bytes = [&](std::string_view bytes) { take(feed.feed(bytes)); },
                                .idle = [&] { take(feed.takeFinished()); },
                                .ended =
                                    [&](bool failedRead) {
                                      readFailed = failedRead;
                                      take(feed.finish());
                                      progress.inputEnded();
                                      runner->close();
                                    },
                            });

  // Ctrl+C (or a polite kill) ends the run cleanly: the engines stop and no half-written file is left.
  Interruption interruption{loop, false};
  const guint onInterrupt = g_unix_signal_add(SIGINT, &Interruption::handle, &interruption);
  const guint onTerminate = g_unix_signal_add(SIGTERM, &Interruption::handle, &interruption);
  g_main_loop_run(loop);
  g_source_remove(onInterrupt);
  g_source_remove(onTerminate);
  reader.reset();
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

  if (readFailed) {
    io.err << (options.input == "-" ? std::string("Impossibile leggere l'ingresso standard.")
                                    : "Impossibile leggere il file: " + options.input)
           << "\n";
  }
  if (games == 0) {
    if (!readFailed) io.err << game::kNoGameMessage << "\n";
    output.close(false);
    return 1;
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
  return failed == 0 && !readFailed ? 0 : 1;
}

}  // namespace quorvel::cli
