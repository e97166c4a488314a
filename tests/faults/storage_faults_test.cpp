// A full disk and a read-only data folder under the controller and the real file store: every failed
// save is reported with the program's own message, nothing is half written, the game stays in memory,
// and the next start reads back what was stored before.
//
// The faults are real where the system lets us: a small tmpfs (full disk) and a read-only bind mount in a
// mount namespace of this test process. Where mounting is refused, a file-size limit of 0 stands in for
// the full disk and a store that refuses every write for the read-only folder (QUORVEL_FAULTS_NO_MOUNTS=1
// uses these stand-ins everywhere).

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/storage/storage_keys.h"
#include "core/temp_folder.h"
#include "faults/controller_on_storage.h"
#include "host/storage/data_folder_lock.h"
#include "host/storage/file_key_value_store.h"

namespace quorvel::faults {
namespace {

using core::StoredJson;
namespace fs = std::filesystem;

const std::string kWayOut = ". Esporta il PGN o usa «Svuota archivio».";

// Every failed save names the cause (`problem`) and keeps the user's way out.
struct FailureTexts {
  explicit FailureTexts(const std::string& problem)
      : autosave("Salvataggio automatico non riuscito: " + problem + kWayOut),
        settings("Impostazioni non salvate: " + problem + kWayOut),
        endNotArchived("Partita conclusa ma non archiviata: " + problem + kWayOut),
        cannotSave("Impossibile salvare: " + problem + "."),
        previousGameLost("Partita precedente persa: " + problem +
                         ". In futuro esporta il PGN o usa «Svuota archivio»."),
        question("La partita corrente non può essere archiviata: " + problem + ". Andrà persa") {}
  std::string autosave, settings, endNotArchived, cannotSave, previousGameLost, question;
};

bool writeText(const std::string& path, std::string_view text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

// A mount namespace of this process's own, so mounts made here vanish with it. As root a plain new
// namespace; otherwise one inside a new user namespace where the user is root.
bool enterPrivateMounts() {
  static std::optional<bool> entered;
  if (entered) return *entered;
  if (std::getenv("QUORVEL_FAULTS_NO_MOUNTS") != nullptr) return *(entered = false);  // to try the stand-ins
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/setgroups", "deny") ||
        !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return *(entered = false);
    }
  }
  entered = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return *entered;
}

class Mount {
 public:
  // A tmpfs of `bytes` on `folder`; none when mounting is not permitted here.
  static std::unique_ptr<Mount> smallDisk(const fs::path& folder, std::size_t bytes) {
    if (!enterPrivateMounts()) return nullptr;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return nullptr;
    return std::unique_ptr<Mount>(new Mount(folder));
  }
  // `folder` seen read-only through a bind mount on itself; none when not permitted.
  static std::unique_ptr<Mount> readOnly(const fs::path& folder) {
    if (!enterPrivateMounts()) return nullptr;
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return nullptr;
    auto mount = std::unique_ptr<Mount>(new Mount(folder));
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return nullptr;
    return mount;
  }
  ~Mount() { ::umount2(folder_.c_str(), MNT_DETACH); }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

 private:
  explicit Mount(fs::path folder) : folder_(std::move(folder)) {}
  fs::path folder_;
};

// Where no disk can be made full: no file may grow beyond 0 bytes, and writes past it fail with EFBIG
// (the signal the limit sends is ignored, as the program ignores it).
class NoFileMayGrow {
 public:
  NoFileMayGrow() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoFileMayGrow() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previousHandler_);
  }
  NoFileMayGrow(const NoFileMayGrow&) = delete;
  NoFileMayGrow& operator=(const NoFileMayGrow&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

// Reads pass through; every write and removal fails, as on a folder mounted read-only.
class ReadOnlyStore final : public core::KeyValueStore {
 public:
  explicit ReadOnlyStore(core::KeyValueStore& inner) : inner_(inner) {}
  std::optional<std::string> read(std::string_view key) override { return inner_.read(key); }
  core::WriteResult write(std::string_view, std::string_view) override {
    return core::WriteError{core::WriteFailure::NotWritable, "Read-only file system"};
  }
  bool remove(std::string_view) override { return false; }
  std::string location() const override { return inner_.location(); }

 private:
  core::KeyValueStore& inner_;
};

// Fills the file system holding `folder` with a hidden file until no byte more fits.
void fillDisk(const fs::path& folder) {
  const fs::path filler = folder / ".filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'x');
  int lastError = 0;
  for (;;) {
    const ssize_t written = ::write(fd, block.data(), block.size());
    if (written <= 0) {
      lastError = errno;
      break;
    }
  }
  ::close(fd);
  EXPECT_EQ(lastError, ENOSPC);
}

std::map<std::string, std::string> storedFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().native();
    if (name == ".filler" || name == ".lock") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Stores a settings change, an archived game and a game in progress; the folder as it then stands.
std::map<std::string, std::string> storeSomething(const fs::path& folder) {
  host::FileKeyValueStore files(folder);
  ControllerOnStorage run(files, numberedGames("before-"));
  core::AppController& app = run.app();
  EXPECT_TRUE(app.settings().set(StoredJson{{"mode", "two"}, {"chess960Id", 7}}));
  EXPECT_TRUE(run.play(matingGames()[0]));
  EXPECT_NE(app.archive().get("before-1"), nullptr);
  app.startNewGame();
  EXPECT_TRUE(run.play({"d2d4", "d7d5"}));
  app.saveNow();
  EXPECT_TRUE(run.takeToasts().empty());
  return storedFiles(folder);
}

// What the user does after storage went bad, and what each step must say.
void expectEveryFailureReported(ControllerOnStorage& run, const std::string& problem) {
  const FailureTexts texts(problem);
  core::AppController& app = run.app();
  const std::string gameId = app.game().gameId();
  ASSERT_TRUE(run.play({"c2c4"}, core::Autosave::kDefaultDelayMs));
  ASSERT_TRUE(run.play({"e7e6"}, core::Autosave::kDefaultDelayMs));
  EXPECT_EQ(run.takeToasts(), std::vector<std::string>{texts.autosave}) << "once, not at every save";
  EXPECT_TRUE(app.autosaveWarned());

  EXPECT_FALSE(app.settings().set(StoredJson{{"chess960Id", 300}}));
  EXPECT_FALSE(app.settings().set(StoredJson{{"chess960Id", 301}}));
  EXPECT_EQ(run.takeToasts(), std::vector<std::string>{texts.settings});
  EXPECT_EQ(app.settings().get().chess960Id, 301) << "the change holds for this run";

  app.saveToArchive();
  EXPECT_EQ(run.takeToasts(), std::vector<std::string>{texts.cannotSave});

  EXPECT_FALSE(app.puzzleResults().set(gameId, "p1", core::PuzzleOutcome::Solved));

  bool started = true;
  run.confirmation.queueAnswers({false});
  app.startNewGame(std::nullopt, false, [&](bool value) { started = value; });
  run.scheduler.advance(0);
  EXPECT_FALSE(started) << "the user kept the game that could not be archived";
  ASSERT_FALSE(run.confirmation.questions().empty());
  EXPECT_TRUE(run.confirmation.questions().back().starts_with(texts.question));
  EXPECT_EQ(app.game().gameId(), gameId);

  run.confirmation.queueAnswers({true});
  app.startNewGame();
  run.scheduler.advance(0);
  EXPECT_EQ(run.takeToasts(), std::vector<std::string>{texts.previousGameLost});
  ASSERT_TRUE(run.play({"f2f3", "e7e5", "g2g4", "d8h4"}, core::Autosave::kDefaultDelayMs));
  EXPECT_EQ(run.takeToasts(), std::vector<std::string>{texts.endNotArchived});
  EXPECT_EQ(app.game().mainlineResult(), "0-1") << "the game stays in memory";
}

// The next start on the same folder finds what was stored before the fault, whole.
void expectStartReadsBack(core::KeyValueStore& storage) {
  ControllerOnStorage restarted(storage, numberedGames("after-"));
  core::AppController& app = restarted.app();
  EXPECT_EQ(app.settings().get().chess960Id, 7);
  EXPECT_NE(app.archive().get("before-1"), nullptr);
  EXPECT_EQ(app.game().gameId(), "before-2");
  EXPECT_EQ(app.game().plies(), 2);
  EXPECT_TRUE(restarted.takeToasts().empty());
}

TEST(StorageFaults, AFullDiskIsReportedAndLeavesEveryValueAsItWas) {
  testing::TempFolder temp;
  const fs::path folder = temp.path() / "data";
  fs::create_directory(folder);
  std::unique_ptr<Mount> disk = Mount::smallDisk(folder, 256 * 1024);
  std::optional<NoFileMayGrow> limit;
  const std::map<std::string, std::string> before = storeSomething(folder);
  if (disk) {
    fillDisk(folder);
  } else {
    std::printf("mounting refused here: a file-size limit of 0 stands in for the full disk\n");
    limit.emplace();
  }

  host::FileKeyValueStore files(folder);
  {
    ControllerOnStorage run(files, numberedGames("full-"));
    expectEveryFailureReported(run, disk ? "disco pieno (cartella " + files.location() + ")"
                                         : "scrittura non riuscita nella cartella dei dati " +
                                               files.location() + " (" + std::strerror(EFBIG) + ")");
    EXPECT_EQ(storedFiles(folder), before) << "nothing half written, no temporary file left";
  }
  expectStartReadsBack(files);

  if (disk) {
    fs::remove(folder / ".filler");
  } else {
    limit.reset();
  }
  ControllerOnStorage freed(files, numberedGames("freed-"));
  ASSERT_TRUE(freed.play({"e2e4"}, core::Autosave::kDefaultDelayMs));
  EXPECT_TRUE(freed.takeToasts().empty());
  EXPECT_FALSE(freed.app().autosaveWarned()) << "saving works again once there is room";
}

TEST(StorageFaults, AReadOnlyDataFolderStartsReadsBackAndReportsEveryFailedSave) {
  testing::TempFolder temp;
  const fs::path folder = temp.path() / "data";
  const std::map<std::string, std::string> before = storeSomething(folder);
  std::unique_ptr<Mount> readOnly = Mount::readOnly(folder);

  host::FileKeyValueStore files(folder);
  ReadOnlyStore refusing(files);
  core::KeyValueStore& storage = readOnly ? static_cast<core::KeyValueStore&>(files) : refusing;
  if (readOnly) {
    EXPECT_NE(::access(folder.c_str(), W_OK), 0) << "the folder really is read-only";
    EXPECT_TRUE(std::holds_alternative<host::DataFolderLock>(host::DataFolderLock::take(folder)))
        << "the program starts on a read-only data folder";
  } else {
    std::printf("mounting refused here: a store refusing every write stands in for the read-only folder\n");
  }
  expectStartReadsBack(storage);
  {
    ControllerOnStorage run(storage, numberedGames("ro-"));
    expectEveryFailureReported(run,
                               "il programma non può scrivere nella cartella dei dati " + files.location());
  }
  EXPECT_EQ(storedFiles(folder), before);
}

}  // namespace
}  // namespace quorvel::faults
