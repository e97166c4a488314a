#pragma once
// Answers the web view's (or, in serve mode, the browser's) requests for packed files. Pure: the
// transports turn the answer into their toolkit's response.
//
// Lookup: "/" and "" mean "/index.html"; a path that names no file is tried with ".html" appended, then
// with "/index.html"; anything still missing gets the start document as text/html with status 200 (the
// page treats an HTML answer where it expected another type as a missing file).

#include <string>
#include <string_view>
#include <vector>

#include "core/ports/resources.h"
#include "host/resources/security_headers.h"

namespace quorvel::host {

struct AssetResponse {
  int status = 200;
  std::string contentType;
  // Every header besides Content-Type; Content-Length is the transport's.
  std::vector<HeaderField> headers;
  // Points into the Resources; empty for HEAD and for refused requests.
  std::string_view body;
};

class AssetServer {
 public:
  // `files` must outlive the server and every body it hands out. `extraConnectSource` as in
  // contentSecurityPolicy (which may throw).
  explicit AssetServer(core::Resources& files, std::string_view extraConnectSource = {});

  // `method` is "GET" or "HEAD" (others: 405); `target` is the request path, possibly with a query.
  // A malformed path or one that climbs with ".." is refused with 400.
  AssetResponse respond(std::string_view method, std::string_view target) const;

 private:
  AssetResponse refused(int status) const;

  core::Resources* files_;
  std::vector<HeaderField> headers_;
};

}  // namespace quorvel::host
