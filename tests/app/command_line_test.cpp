// The program's options.

#include "host/app/command_line.h"

#include <gtest/gtest.h>

#include "host/app/serve_server.h"

namespace quorvel::host {
namespace {

// parseCommandLine returns either a CommandLine or a CommandLineError.
TEST(CommandLine, ReadsTheModesAndRefusesWhatItCannotUse) {
  auto serve = parseCommandLine({"--serve", "--port", "8080"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(serve));
  EXPECT_TRUE(std::get<CommandLine>(serve).serve);
  EXPECT_EQ(std::get<CommandLine>(serve).port, 8080);

  auto smoke = parseCommandLine({"--smoke", "--smoke-timeout-ms", "5000"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(smoke));
  EXPECT_TRUE(std::get<CommandLine>(smoke).smoke);
  EXPECT_EQ(std::get<CommandLine>(smoke).smokeTimeoutMs, 5000);

  // Each bad case is refused whole: an option missing its value, a port of 65536 or -1 or with
  // trailing text, a zero smoke timeout, serve together with smoke, or an unknown option.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--port"},
                                             {"--port", "65536"},
                                             {"--port", "-1"},
                                             {"--port", "80x"},
                                             {"--smoke-timeout-ms", "0"},
                                             {"--bind"},
                                             {"--serve", "--smoke"},
                                             {"--frobnicate"}}) {
    EXPECT_TRUE(std::holds_alternative<CommandLineError>(parseCommandLine(bad))) << bad.front();
  }
}

TEST(CommandLine, AShareLinkArgumentOpensItsGame) {
  // A qvgui link keeps only its fragment, including the leading #.
  auto link = parseCommandLine({"qvgui://app/#g=AbC-_1"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(link));
  EXPECT_EQ(std::get<CommandLine>(link).sharedFragment, "#g=AbC-_1");
  EXPECT_FALSE(std::get<CommandLine>(parseCommandLine({})).sharedFragment.has_value());
  // A loopback http link with a fragment is also taken as a share link.
  auto served = parseCommandLine({"http://127.0.0.1:8080/#g=xyz"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(served)) << "the link serve mode writes";
  EXPECT_EQ(std::get<CommandLine>(served).sharedFragment, "#g=xyz");
  // Refused: a link without a game fragment, a web address that is not loopback, two links, a link
  // mixed with a file, and a file address on another host.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"qvgui://app/"},
                                             {"https://example.org/partita.pgn"},
                                             {"qvgui://app/#g=a", "qvgui://app/#g=b"},
                                             {"qvgui://app/#g=a", "partita.pgn"},
                                             {"file://otherhost/partita.pgn"}}) {
    EXPECT_TRUE(std::holds_alternative<CommandLineError>(parseCommandLine(bad))) << bad.front();
  }
}

TEST(CommandLine, PlainArgumentsAndFileAddressesArePgnFiles) {
  // Options may sit between files. Plain paths are kept as given, while file addresses lose their
  // scheme and localhost host and are percent-decoded. The file scheme matches case-insensitively.
  auto files = parseCommandLine({"partita.pgn", "/tmp/due partite.pgn", "file:///tmp/caff%C3%A8.pgn",
                                 "--smoke", "FILE:///x.pgn", "file://localhost/y.pgn"});
  ASSERT_TRUE(std::holds_alternative<CommandLine>(files));
  EXPECT_EQ(std::get<CommandLine>(files).pgnFiles,
            (std::vector<std::string>{"partita.pgn", "/tmp/due partite.pgn", "/tmp/caffè.pgn", "/x.pgn",
                                      "/y.pgn"}));
  EXPECT_TRUE(std::get<CommandLine>(files).smoke);
  EXPECT_TRUE(std::get<CommandLine>(parseCommandLine({})).pgnFiles.empty());
}

TEST(CommandLine, ServeModeBindsOnlyToLoopback) {
  EXPECT_TRUE(isLoopbackBindAddress("127.0.0.1"));
  EXPECT_TRUE(isLoopbackBindAddress("localhost"));
  // Only the two exact names pass; a trailing space, an unspecified address, a LAN address or a
  // name merely starting with localhost are refused. ServeServer::listen refuses each of them as
  // well, here on port 0.
  for (const char* other : {"0.0.0.0", "::", "192.168.1.2", "127.0.0.1 ", "", "localhost.evil.org"}) {
    EXPECT_FALSE(isLoopbackBindAddress(other)) << other;
    EXPECT_TRUE(std::holds_alternative<ServeServer::Error>(ServeServer::listen({other, 0}))) << other;
  }
}

}  // namespace
}  // namespace quorvel::host
