/*
 * Tests the data folder lock from three sides. A second take in the same process reports Busy
 * while the first lock lives, and succeeds once it is released. A lock held by a forked child
 * killed with SIGKILL is free again after the child is reaped. A path whose parent is a plain file
 * gives Failed. take returns a variant that holds the lock, Busy or Failed.
 */
#include "host/storage/data_folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <variant>

#include "core/temp_folder.h"

namespace quorvel::host {
namespace {

bool taken(const DataFolderLock::Taken& result) {
  return std::holds_alternative<DataFolderLock>(result);
}

TEST(DataFolderLockTest, OneHolderAtATimeAndTheFolderIsFreeAgainAfterIt) {
  testing::TempFolder temp;
  const auto folder = temp.path() / "quorvel-gui";
  std::optional<DataFolderLock::Taken> first = DataFolderLock::take(folder);
  ASSERT_TRUE(taken(*first)) << "the folder is created and locked";
  EXPECT_TRUE(std::holds_alternative<DataFolderLock::Busy>(DataFolderLock::take(folder)));
  // Resetting the optional destroys the first lock, and that frees the folder.
  first.reset();
  EXPECT_TRUE(taken(DataFolderLock::take(folder)));
}

TEST(DataFolderLockTest, ALockLeftByAKilledProgramDoesNotBlock) {
  testing::TempFolder temp;
  const auto folder = temp.path();
  // The pipe makes the parent wait until the child reports whether it got the lock. The child then
  // pauses forever, so the lock stays held until the child is killed.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const DataFolderLock::Taken held = DataFolderLock::take(folder);
    const char byte = taken(held) ? '1' : '0';
    (void)!write(ready[1], &byte, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, '1');
  // While the child lives the parent sees Busy. After kill and waitpid the folder can be taken, so
  // the lock does not outlive its holder.
  EXPECT_TRUE(std::holds_alternative<DataFolderLock::Busy>(DataFolderLock::take(folder)));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(taken(DataFolderLock::take(folder)));
}

TEST(DataFolderLockTest, AFolderThatCannotBeMadeIsAFailure) {
  testing::TempFolder temp;
  // A plain file named plain stands where a folder is needed, so plain/x cannot be created.
  std::FILE* file = std::fopen((temp.path() / "plain").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(
      std::holds_alternative<DataFolderLock::Failed>(DataFolderLock::take(temp.path() / "plain" / "x")));
}

}  // namespace
}  // namespace quorvel::host
