// Cutting engine output into lines: line ends, pieces split across reads, and the cap on a line.

#include "host/engine/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::host {
namespace {

// Each read goes to one splitter with a 16-byte cap, and every line it hands back is collected.
// The receiver always returns true, so feeding never stops early. A tail that has no line end is
// never returned.
std::vector<std::string> split(const std::vector<std::string>& reads, std::size_t cap = 16) {
  LineSplitter splitter(cap);
  std::vector<std::string> lines;
  for (const std::string& read : reads) {
    splitter.feed(read, [&](std::string line) {
      lines.push_back(std::move(line));
      return true;
    });
  }
  return lines;
}

TEST(LineSplitter, CutsLinesAcrossReads) {
  using Lines = std::vector<std::string>;
  struct Case {
    Lines reads;
    Lines lines;
  };
  // "0123456789abcdef" is 16 bytes, exactly the cap, so it is kept. With "X" it is 17 and dropped,
  // but "next" after it still comes through. In the last case 10 and then 7 bytes reach 17 across
  // two reads, so the drop holds across reads. Only "\r\n" counts as a line end: a lone "\r" stays
  // in the line, and bad bytes pass through unchanged.
  const std::vector<Case> cases = {
      {{"uciok\n"}, {"uciok"}},
      {{"uci", "ok\nready", "ok\n"}, {"uciok", "readyok"}},
      {{"a\r\nb\n"}, {"a", "b"}},
      {{"a\r", "\n"}, {"a"}},
      {{"\n\n"}, {"", ""}},
      {{"a\rb\n"}, {"a\rb"}},
      {{"\xff\xfe\xc3\x28\n"}, {"\xff\xfe\xc3\x28"}},
      {{"no end yet"}, {}},
      // Exactly at the cap is kept; one byte more drops the line, and only that line.
      {{"0123456789abcdef\n"}, {"0123456789abcdef"}},
      {{"0123456789abcdefX\nnext\n"}, {"next"}},
      {{"0123456789", "abcdefX", "YZ\nnext\n"}, {"next"}},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(split(each.reads), each.lines) << each.reads.front();
  }
}

TEST(LineSplitter, HoldsAtMostTheCapForAStreamWithoutLineEnds) {
  LineSplitter splitter(64 * 1024);
  int lines = 0;
  const std::string chunk(64 * 1024, 'x');
  // 160 chunks of 64 KiB make 10 MiB. The pending bytes must stay within the cap after every feed,
  // so a line past the cap is discarded, not buffered.
  for (int i = 0; i < 160; ++i) {  // 10 MiB
    splitter.feed(chunk, [&](std::string) { return ++lines, true; });
    EXPECT_LE(splitter.pending(), 64u * 1024);
  }
  // The first "\n" ends the overlong line, which is dropped, so "uciok" is the only line counted.
  splitter.feed("\nuciok\n", [&](std::string line) {
    EXPECT_EQ(line, "uciok");
    return ++lines, true;
  });
  EXPECT_EQ(lines, 1);
}

TEST(LineSplitter, StopsWhenTheReceiverSaysSo) {
  LineSplitter splitter(64);
  std::vector<std::string> lines;
  splitter.feed("a\nb\nc\n", [&](std::string line) {
    lines.push_back(line);
    // Returning false after "b" stops feed, so "c" is never delivered, though it is complete.
    return lines.size() < 2;
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace quorvel::host
