// The table compiled into the program: every file decompresses, and the start document, its script
// and style, the manifest, the icons, the piece images and the opening list are all there.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "host/resources/packed_file.h"
#include "host/resources/packed_resources.h"

namespace quorvel::host {
namespace {

TEST(PackedTable, EveryFileDecompressesToItsRecordedSize) {
  PackedResources resources;
  ASSERT_FALSE(packedFiles().empty());
  for (const PackedFile& file : packedFiles()) {
    ASSERT_TRUE(file.path.starts_with('/')) << file.path;
    const auto found = resources.find(file.path.substr(1));
    ASSERT_TRUE(found) << file.path;
    EXPECT_EQ(found->bytes.size(), file.size) << file.path;
  }
}

TEST(PackedTable, StartDocumentNamesItsScriptAndStyleSheetWhichArePacked) {
  PackedResources resources;
  const auto index = resources.find("index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->contentType, "text/html; charset=utf-8");
  const std::string html(index->bytes);

  struct Named {
    std::regex pattern;
    std::string_view contentType;
  };
  const Named named[] = {
      {std::regex(R"(assets/app-[A-Za-z0-9_-]+\.js)"), "text/javascript"},
      {std::regex(R"(assets/app-[A-Za-z0-9_-]+\.css)"), "text/css"},
  };
  for (const Named& asset : named) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(html, match, asset.pattern)) << html;
    const auto file = resources.find(match.str());
    ASSERT_TRUE(file) << match.str();
    EXPECT_EQ(file->contentType, asset.contentType);
    EXPECT_FALSE(file->bytes.empty());
  }
  const auto manifest = resources.find("manifest.webmanifest");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->contentType, "application/manifest+json");
}

TEST(PackedTable, HoldsTheImagesOfEveryFilePieceSet) {
  PackedResources resources;
  std::set<std::string> pieces;
  for (std::string_view set : {"varnet", "merida", "chessnut", "spatial", "celtic"}) {
    for (char colour : {'w', 'b'}) {
      for (char piece : {'K', 'Q', 'R', 'B', 'N', 'P'}) {
        const std::string path = "pieces/" + std::string(set) + "/" + colour + piece + ".svg";
        const auto image = resources.find(path);
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->contentType, "image/svg+xml");
        EXPECT_NE(image->bytes.find("<svg"), std::string_view::npos) << path;
        pieces.insert(path);
      }
    }
  }
  for (const PackedFile& file : packedFiles()) {
    if (file.path.starts_with("/pieces/")) EXPECT_TRUE(pieces.contains(std::string(file.path.substr(1))));
  }
}

TEST(PackedTable, HoldsTheOpeningList) {
  PackedResources resources;
  const auto openings = resources.find("openings/openings.tsv");
  ASSERT_TRUE(openings);
  EXPECT_EQ(openings->contentType, "text/tab-separated-values; charset=utf-8");
  EXPECT_TRUE(openings->bytes.starts_with("eco\tname\tpgn")) << openings->bytes.substr(0, 40);
  EXPECT_GT(openings->bytes.size(), 100'000u);
}

std::uint32_t bigEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (char c : bytes) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

TEST(PackedTable, IconsArePngPicturesOfTheirSize) {
  PackedResources resources;
  constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
  const std::pair<std::string_view, std::uint32_t> icons[] = {
      {"icons/icon-192.png", 192}, {"icons/icon-512.png", 512}, {"icons/icon-maskable-512.png", 512}};
  for (const auto& [path, size] : icons) {
    const auto icon = resources.find(path);
    ASSERT_TRUE(icon) << path;
    EXPECT_EQ(icon->contentType, "image/png");
    ASSERT_GT(icon->bytes.size(), 24u);
    EXPECT_EQ(icon->bytes.substr(0, 8), kSignature) << path;
    // The IHDR chunk comes first: width and height follow its length and type.
    EXPECT_EQ(icon->bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian(icon->bytes.substr(16, 4)), size) << path;
    EXPECT_EQ(bigEndian(icon->bytes.substr(20, 4)), size) << path;
  }
}

}  // namespace
}  // namespace quorvel::host
