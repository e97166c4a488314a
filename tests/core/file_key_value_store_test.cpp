/*
 * Tests the store that keeps each key as one file in a folder. Reads return nothing for anything
 * but a regular file within the quota. Keys must be plain file names. A quota bounds the sum of
 * all value sizes, and a refused write keeps the old value. Several tests build a second store
 * over the same folder to show that values, folder permissions and cleanup hold across a restart.
 * The last tests cover how the folder is chosen from a data-home path and a home path, and how a
 * quota string is parsed.
 */
#include "host/storage/file_key_value_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/temp_folder.h"

namespace quorvel::host {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Reads the raw bytes, with no newline translation.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileKeyValueStoreTest : public ::testing::Test {
 protected:
  TempFolder temp;
};

TEST_F(FileKeyValueStoreTest, WritesReplacesAndRemovesOneFilePerKey) {
  FileKeyValueStore store(temp.path());
  // A missing key gives nullopt, while the "empty" key later gives an empty string.
  EXPECT_EQ(store.read("qvgui.tab"), std::nullopt);

  ASSERT_TRUE(store.write("qvgui.tab", "analysis"));
  ASSERT_TRUE(store.write("qvgui.settings.v1", R"({"sound":true})"));
  ASSERT_TRUE(store.write("qvgui.tab", "moves"));
  ASSERT_TRUE(store.write("empty", ""));

  EXPECT_EQ(store.read("qvgui.tab"), "moves");
  EXPECT_EQ(fileText(temp.path() / "qvgui.tab"), "moves");
  EXPECT_EQ(store.read("empty"), "");
  // A second store over the same folder sees the value, so it lives on disk.
  EXPECT_EQ(FileKeyValueStore(temp.path()).read("qvgui.settings.v1"), R"({"sound":true})");

  EXPECT_TRUE(store.remove("qvgui.tab"));
  // Removing a key that is already gone still reports success.
  EXPECT_TRUE(store.remove("qvgui.tab"));
  EXPECT_EQ(store.read("qvgui.tab"), std::nullopt);
  EXPECT_FALSE(fs::exists(temp.path() / "qvgui.tab"));
}

TEST_F(FileKeyValueStoreTest, OnlyRegularFilesWithinTheQuotaAreRead) {
  // A named pipe must not hold the program up, and a file larger than the quota was not written by us.
  ASSERT_EQ(::mkfifo((temp.path() / "qvgui.settings.v1").c_str(), 0600), 0);
  // 2002 bytes, over the quota of 1000 given below.
  std::ofstream(temp.path() / "qvgui.archive.v1", std::ios::binary) << std::string(2000, ' ') << "[]";
  FileKeyValueStore store(temp.path(), 1000);
  EXPECT_EQ(store.read("qvgui.settings.v1"), std::nullopt);
  EXPECT_EQ(store.read("qvgui.archive.v1"), std::nullopt);
}

TEST_F(FileKeyValueStoreTest, KeysThatAreNotPlainFileNamesAreRefused) {
  const fs::path folder = temp.path() / "store";
  FileKeyValueStore store(folder);
  // Refused keys include the empty name, the dot names, paths with separators, names with a
  // leading dot (the temporary-file prefix among them), a space, non-ASCII bytes, an embedded NUL
  // and 129 characters.
  for (const std::string& key :
       std::vector<std::string>{"", ".", "..", "../escape", "a/b", "/etc/passwd", ".hidden", ".tmp-abc",
                                "a b", "chiave\xc3\xa8", std::string("a\0b", 3), std::string(129, 'k')}) {
    EXPECT_FALSE(store.write(key, "x")) << key;
    EXPECT_EQ(store.read(key), std::nullopt) << key;
    EXPECT_FALSE(store.remove(key)) << key;
  }
  // No refused key created anything, not even the store's folder contents.
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_FALSE(fs::exists(temp.path() / "escape"));
  // 128 characters is the longest key accepted.
  EXPECT_TRUE(store.write(std::string(128, 'k'), "longest key"));
}

TEST_F(FileKeyValueStoreTest, QuotaLimitsTheTotalOfValuesAndAFailedWriteKeepsTheOldValue) {
  // The quota is 100 bytes. The two writes below total exactly 60 + 40.
  FileKeyValueStore store(temp.path(), 100);
  ASSERT_TRUE(store.write("a", std::string(60, 'a')));
  ASSERT_TRUE(store.write("b", std::string(40, 'b')));  // exactly the quota

  EXPECT_EQ(store.write("c", "c").error().code, core::WriteFailure::QuotaExceeded)
      << "the program's own limit";
  // Replacing a with 61 bytes would make 61 + 40 = 101, so it is refused and the 60 bytes stay.
  EXPECT_FALSE(store.write("a", std::string(61, 'A')));
  EXPECT_EQ(store.read("a"), std::string(60, 'a'));
  EXPECT_EQ(store.read("c"), std::nullopt);

  // 55 + 40 = 95, which fits. Then b is removed, and 55 + 45 reaches exactly 100 again.
  EXPECT_TRUE(store.write("a", std::string(55, 'A')));  // a replacement counts only its new size
  EXPECT_TRUE(store.remove("b"));
  EXPECT_TRUE(store.write("c", std::string(45, 'c')));
  // Only a and c remain, with no temporary file left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2);
}

TEST_F(FileKeyValueStoreTest, CreatesMissingFoldersPrivateAndCleansLeftoverTemporaryFiles) {
  const fs::path folder = temp.path() / "data" / "quorvel-gui";
  // Both missing levels of the folder path are created.
  FileKeyValueStore(folder).write("kept", "value");
  // Stands for a write cut off before its rename.
  std::ofstream(folder / ".tmp-Ab12Cd") << "half a value";

  FileKeyValueStore restarted(folder);

  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The created folder is readable only by its owner.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(folder / ".tmp-Ab12Cd"));
  EXPECT_EQ(restarted.read("kept"), "value");
}

TEST_F(FileKeyValueStoreTest, AFolderThatIsAFileMakesEveryOperationFailQuietly) {
  const fs::path notAFolder = temp.path() / "file";
  std::ofstream(notAFolder) << "x";
  FileKeyValueStore store(notAFolder);

  EXPECT_EQ(store.read("key"), std::nullopt);
  EXPECT_FALSE(store.write("key", "value"));
  // The file that stands in the folder's place is left untouched.
  EXPECT_EQ(fileText(notAFolder), "x");
}

TEST_F(FileKeyValueStoreTest, AnUnreadableFolderGivesNoValuesAndTakesNoWrites) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  FileKeyValueStore store(temp.path());
  ASSERT_TRUE(store.write("key", "value"));
  // With all permissions removed, the value's file cannot be reached.
  fs::permissions(temp.path(), fs::perms::none);

  EXPECT_EQ(store.read("key"), std::nullopt);
  EXPECT_FALSE(store.write("key", "other"));

  // Restored so the value reads again and the temporary folder can be deleted.
  fs::permissions(temp.path(), fs::perms::owner_all);
  EXPECT_EQ(store.read("key"), "value");
}

TEST(StorageLocation, FolderFollowsXdgDataHomeThenHome) {
  // The data-home path is used only when it is set, non-empty and absolute. Otherwise the folder
  // falls under home's .local/share, and a missing or relative home gives no folder.
  EXPECT_EQ(storageFolderFor("/data", "/home/u"), fs::path("/data/quorvel-gui"));
  EXPECT_EQ(storageFolderFor(nullptr, "/home/u"), fs::path("/home/u/.local/share/quorvel-gui"));
  EXPECT_EQ(storageFolderFor("", "/home/u"), fs::path("/home/u/.local/share/quorvel-gui"));
  EXPECT_EQ(storageFolderFor("relative/data", "/home/u"), fs::path("/home/u/.local/share/quorvel-gui"));
  EXPECT_EQ(storageFolderFor(nullptr, "relative"), std::nullopt);
  EXPECT_EQ(storageFolderFor(nullptr, nullptr), std::nullopt);
}

TEST(StorageLocation, QuotaIsAWholeNumberOfBytes) {
  EXPECT_EQ(parseQuotaBytes("0"), 0u);
  EXPECT_EQ(parseQuotaBytes("1048576"), 1048576u);
  // The largest 64-bit value parses. One more overflows and is refused, like signs, spaces, units
  // and exponents.
  EXPECT_EQ(parseQuotaBytes("18446744073709551615"), 18446744073709551615u);
  for (const char* bad : {"", "-1", "+5", " 5", "5 ", "64MiB", "1e6", "18446744073709551616"}) {
    EXPECT_EQ(parseQuotaBytes(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace quorvel::host
