// The asset server: how request paths find packed files, the headers of every answer, HEAD requests,
// and the requests it refuses.

#include "host/resources/asset_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_resources.h"

namespace quorvel::host {
namespace {

// The content type the tests expect for every HTML answer, including the fallback start document.
constexpr std::string_view kHtml = "text/html; charset=utf-8";
constexpr std::string_view kStart = "<!doctype html><title>start</title>";

class AssetServerTest : public ::testing::Test {
 protected:
  // A small packed file set: the start document, a page reached without its extension, a directory
  // index, and files with their own content types.
  AssetServerTest() {
    files.add("index.html", std::string(kStart), std::string(kHtml));
    files.add("about.html", "about page", std::string(kHtml));
    files.add("docs/index.html", "docs page", std::string(kHtml));
    files.add("engine/engine.json", R"({"builds":[]})", "application/json");
    files.add("openings/openings.tsv", "eco\tname\tpgn\r\n", "text/tab-separated-values; charset=utf-8");
    files.add("assets/app-1a2b.js", "main();", "text/javascript");
  }

  testing::FakeResources files;
  AssetServer server{files};
};

TEST_F(AssetServerTest, RequestPathsFindTheirFileOrFallBackToTheStartDocument) {
  struct Case {
    std::string_view target;
    std::string_view body;
    std::string_view contentType;
  };
  // An empty target, a directory with or without a trailing slash, and a name without '.html' find
  // an HTML file. Query strings and fragments are ignored, and percent-encoded slashes and dots
  // are decoded before lookup. A path naming no file, even under an existing directory, gets the
  // start document with status 200. A name that merely begins with '..' is not a climbing segment.
  const Case cases[] = {
      {"/", kStart, kHtml},
      {"", kStart, kHtml},
      {"/index.html", kStart, kHtml},
      {"/about", "about page", kHtml},
      {"/docs", "docs page", kHtml},
      {"/docs/", "docs page", kHtml},
      {"/engine/engine.json", R"({"builds":[]})", "application/json"},
      {"/engine/quorvel-19-lite.wasm", kStart, kHtml},
      {"/engine/", kStart, kHtml},
      {"/nowhere/at/all.png", kStart, kHtml},
      {"/openings/openings.tsv?v=2", "eco\tname\tpgn\r\n", "text/tab-separated-values; charset=utf-8"},
      {"/assets/app-1a2b.js#top", "main();", "text/javascript"},
      {"/assets%2Fapp-1a2b%2ejs", "main();", "text/javascript"},
      {"assets/app-1a2b.js", "main();", "text/javascript"},
      {"/..hidden", kStart, kHtml},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const AssetResponse response = server.respond("GET", c.target);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.contentType, c.contentType);
  }
}

TEST_F(AssetServerTest, HeadAnswersLikeGetWithoutABody) {
  // A missing file is included, which answers with the start document, so HEAD must match GET on
  // fallbacks too.
  for (std::string_view target :
       {"/openings/openings.tsv", "/engine/engine.json", "/engine/missing.js", "/"}) {
    SCOPED_TRACE(target);
    const AssetResponse get = server.respond("GET", target);
    const AssetResponse head = server.respond("HEAD", target);
    EXPECT_EQ(head.status, get.status);
    EXPECT_EQ(head.contentType, get.contentType);
    EXPECT_EQ(head.headers, get.headers);
    EXPECT_FALSE(get.body.empty());
    EXPECT_TRUE(head.body.empty());
  }
  EXPECT_EQ(server.respond("HEAD", "/engine/engine.json").contentType, "application/json");
}

TEST_F(AssetServerTest, PathsThatClimbOrAreMalformedAreRefused) {
  // Dot-dot segments, literal or percent-encoded, invalid or cut-off escapes, and an encoded NUL
  // all get 400 with an empty body.
  for (std::string_view target : {"/../etc/passwd", "/assets/../index.html", "/..", "/%2e%2e/index.html",
                                  "/assets/..%2Findex.html", "/%zz", "/index.html%4", "/index%00.html"}) {
    SCOPED_TRACE(target);
    const AssetResponse response = server.respond("GET", target);
    EXPECT_EQ(response.status, 400);
    EXPECT_TRUE(response.body.empty());
  }
}

TEST_F(AssetServerTest, OnlyGetAndHeadAreAnswered) {
  // The method check is case-sensitive, so 'get' is refused too, and each 405 must name the
  // allowed methods in an Allow header.
  for (std::string_view method : {"POST", "PUT", "get", ""}) {
    SCOPED_TRACE(method);
    const AssetResponse response = server.respond(method, "/index.html");
    EXPECT_EQ(response.status, 405);
    EXPECT_TRUE(response.body.empty());
    EXPECT_NE(std::find(response.headers.begin(), response.headers.end(), HeaderField{"Allow", "GET, HEAD"}),
              response.headers.end());
  }
}

// Without index.html there is no fallback document, so unmatched paths, the root included, get
// 404.
TEST(AssetServerWithoutStartDocument, AnswersMissingFilesWithNotFound) {
  testing::FakeResources files;
  files.add("openings/openings.tsv", "eco\tname\tpgn\r\n");
  const AssetServer server(files);
  EXPECT_EQ(server.respond("GET", "/openings/openings.tsv").status, 200);
  EXPECT_EQ(server.respond("GET", "/").status, 404);
  EXPECT_EQ(server.respond("GET", "/engine/engine.json").status, 404);
}

// Builds the expected Content-Security-Policy, in which only the connect-src list varies between
// servers.
std::string policyWith(std::string_view connectSources) {
  return "default-src 'self'; base-uri 'self'; connect-src 'self' " + std::string(connectSources) +
         "; font-src 'self' data:; form-action 'none'; frame-src 'none'; img-src 'self' data: blob:; "
         "media-src 'self' data: blob:; object-src 'none'; script-src 'self' 'wasm-unsafe-eval'; "
         "style-src 'self' 'unsafe-inline'; worker-src 'self' blob:";
}

TEST_F(AssetServerTest, EveryAnswerCarriesThePolicyAndIsolationHeaders) {
  const std::vector<HeaderField> expected = {
      {"Content-Security-Policy", policyWith("https://lichess.org https://api.chess.com")},
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cross-Origin-Embedder-Policy", "require-corp"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
      {"X-Content-Type-Options", "nosniff"},
      {"Cache-Control", "no-cache"},
  };
  // Answers of every kind (a file, the fallback, a refused path, a wrong method and HEAD) must
  // carry the same policy, isolation and caching headers.
  const AssetResponse answers[] = {
      server.respond("GET", "/"),          server.respond("GET", "/assets/app-1a2b.js"),
      server.respond("GET", "/missing"),   server.respond("HEAD", "/engine/engine.json"),
      server.respond("GET", "/../secret"), server.respond("DELETE", "/"),
  };
  for (const AssetResponse& answer : answers) {
    SCOPED_TRACE(answer.status);
    for (const HeaderField& header : expected) {
      EXPECT_NE(std::find(answer.headers.begin(), answer.headers.end(), header), answer.headers.end())
          << header.name;
    }
  }
}

TEST_F(AssetServerTest, ServeModeAddsItsOwnSocketToConnectSources) {
  // The second constructor argument adds one extra origin to connect-src, after the default
  // sources.
  const AssetServer serving(files, "ws://127.0.0.1:8123");
  const AssetResponse answer = serving.respond("GET", "/");
  const HeaderField policy{"Content-Security-Policy",
                           policyWith("https://lichess.org https://api.chess.com ws://127.0.0.1:8123")};
  EXPECT_NE(std::find(answer.headers.begin(), answer.headers.end(), policy), answer.headers.end());
}

TEST_F(AssetServerTest, AnExtraSourceCannotAddDirectives) {
  // A semicolon that would begin a new directive, two sources in one string, and a quoted keyword
  // are each rejected with invalid_argument when the server is built.
  for (std::string_view source : {"ws://127.0.0.1:1; script-src *", "ws://a ws://b", "'unsafe-eval'"}) {
    SCOPED_TRACE(source);
    EXPECT_THROW(AssetServer(files, source), std::invalid_argument);
  }
}

}  // namespace
}  // namespace quorvel::host
