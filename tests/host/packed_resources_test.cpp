// Packed files as the core reads them: decompressed on request and kept, with their content types;
// damaged streams are not served.

#include "host/resources/packed_resources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/resources/content_type.h"

namespace quorvel::host {
namespace {

// Brotli streams of "ciao\n" and of nothing.
constexpr std::string_view kCiao{
    "\x0b\x02\x80"
    "ciao\n"
    "\x03",
    9};
constexpr std::string_view kEmpty{"\x06", 1};

TEST(PackedResources, DecompressesOnRequestAndKeepsTheBytes) {
  const PackedFile table[] = {
      {"/greeting.txt", kCiao, 5},
      {"/empty.txt", kEmpty, 0},
  };
  PackedResources resources(table);

  const auto greeting = resources.find("greeting.txt");
  ASSERT_TRUE(greeting);
  EXPECT_EQ(greeting->bytes, "ciao\n");
  EXPECT_EQ(greeting->contentType, "text/plain; charset=utf-8");
  EXPECT_EQ(resources.find("greeting.txt")->bytes.data(), greeting->bytes.data());

  const auto empty = resources.find("empty.txt");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->bytes.empty());

  EXPECT_FALSE(resources.find("/greeting.txt"));
  EXPECT_FALSE(resources.find("missing.txt"));
  EXPECT_FALSE(resources.find(""));
}

TEST(PackedResources, ServesNothingForADamagedStreamOrAWrongSize) {
  const PackedFile table[] = {
      {"/short.txt", kCiao, 4},
      {"/long.txt", kCiao, 6},
      {"/cut.txt", kCiao.substr(0, 6), 5},
      {"/garbage.txt", "not brotli at all", 5},
  };
  PackedResources resources(table);
  for (std::string_view path : {"short.txt", "long.txt", "cut.txt", "garbage.txt"}) {
    EXPECT_FALSE(resources.find(path)) << path;
    EXPECT_FALSE(resources.copyOf(path)) << path;
  }
}

TEST(PackedResources, CopiesAFileWithoutKeepingIt) {
  const PackedFile table[] = {{"/greeting.txt", kCiao, 5}};
  PackedResources resources(table);

  std::optional<std::string> copy = resources.copyOf("greeting.txt");
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, "ciao\n");
  EXPECT_EQ(resources.copyOf("greeting.txt"), "ciao\n");
  EXPECT_FALSE(resources.copyOf("missing.txt"));

  // A file already kept is copied from what is kept, which stays where it was.
  const auto kept = resources.find("greeting.txt");
  ASSERT_TRUE(kept);
  EXPECT_EQ(resources.copyOf("greeting.txt"), "ciao\n");
  EXPECT_EQ(resources.find("greeting.txt")->bytes.data(), kept->bytes.data());
}

TEST(ContentType, FollowsTheExtension) {
  struct Case {
    std::string_view path;
    std::string_view contentType;
  };
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/app-3f2a.js", "text/javascript"},
      {"/assets/app-3f2a.css", "text/css"},
      {"/engine/engine.json", "application/json"},
      {"/manifest.webmanifest", "application/manifest+json"},
      {"/pieces/merida/wK.svg", "image/svg+xml"},
      {"/icons/icon-192.png", "image/png"},
      {"/ICONS/ICON.PNG", "image/png"},
      {"/engine/quorvel-19-lite.wasm", "application/wasm"},
      {"/openings/openings.tsv", "text/tab-separated-values; charset=utf-8"},
      {"/engine/Copying.txt", "text/plain; charset=utf-8"},
      {"/engine/README", "text/plain"},
      {"/archive.tar.gz", "text/plain"},
      {"/folder.js/file", "text/plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(contentTypeFor(c.path), c.contentType) << c.path;
}

}  // namespace
}  // namespace quorvel::host
