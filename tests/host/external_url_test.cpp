// Which addresses the host agrees to open in the user's browser.

#include "host/resources/external_url.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quorvel::host {
namespace {

TEST(ExternalUrl, OpensHttpsAddressesOnTheListedHostsOnly) {
  struct Case {
    std::string_view url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://github.com/quorvel/quorvel-gui/issues?q=is%3Aopen#top", true},
      {"https://webkitgtk.org/", true},
      {"https://GitHub.com/quorvel", true},
      {"HTTPS://github.com/", true},
      {"https://github.com:443/quorvel", true},
      {"https://github.com?tab=repositories", true},
      // other schemes, or no scheme at all
      {"http://github.com/quorvel", false},
      {"ftp://github.com/", false},
      {"javascript:alert(1)", false},
      {"github.com/quorvel", false},
      {"https:github.com", false},
      {"https:///github.com", false},
      {"https://", false},
      {"", false},
      // other hosts and look-alikes
      {"https://lichess.org/", false},
      {"https://quorvel.example.org/", false},
      {"https://github.com.evil.org/", false},
      {"https://evilgithub.com/", false},
      {"https://www.github.com/", false},
      {"https://github.com./", false},
      {"https://git%68ub.com/", false},
      {"https://[::1]/", false},
      // user information, ports and characters a browser may read differently
      {"https://user@github.com/", false},
      {"https://user:secret@github.com/", false},
      {"https://github.com@evil.org/", false},
      {"https://github.com:8443/", false},
      {"https://github.com:/", false},
      {"https://github.com\\@evil.org/", false},
      {"https://github.com /x", false},
      {" https://github.com/", false},
      {"https://github.com/\n", false},
      {"https://github.com/caff\xc3\xa8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isAllowedExternalUrl(c.url), c.allowed) << c.url;
  }
}

}  // namespace
}  // namespace quorvel::host
