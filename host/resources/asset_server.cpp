/*
 * Maps a request method and target to a response built from the packed Resources, with the
 * security headers on every answer, refused ones included. The target goes through requestedPath,
 * the file through lookUp, and a miss falls back to the start document.
 */
#include "host/resources/asset_server.h"

#include <optional>

#include "host/resources/request_path.h"

namespace quorvel::host {
namespace {

constexpr std::string_view kStartDocument = "index.html";
constexpr std::string_view kStartDocumentType = "text/html; charset=utf-8";

// `path` already has its leading slashes removed. Trace for "docs/": "docs/" and "docs/.html" are
// missing, the trailing slashes are stripped, and "docs/index.html" is tried.
std::optional<core::Resource> lookUp(core::Resources& files, const std::string& path) {
  if (path.empty()) return files.find(kStartDocument);
  if (auto file = files.find(path)) return file;
  if (auto page = files.find(path + ".html")) return page;
  std::string folder = path;
  while (folder.ends_with('/')) folder.pop_back();
  return files.find(folder + "/index.html");
}

}  // namespace

AssetServer::AssetServer(core::Resources& files, std::string_view extraConnectSource)
    : files_(&files), headers_(securityHeaders(extraConnectSource)) {}

AssetResponse AssetServer::respond(std::string_view method, std::string_view target) const {
  const bool head = method == "HEAD";
  if (!head && method != "GET") {
    AssetResponse response = refused(405);
    response.headers.push_back({"Allow", "GET, HEAD"});
    return response;
  }
  const std::optional<std::string> path = requestedPath(target);
  if (!path) return refused(400);

  AssetResponse response{.status = 200, .headers = headers_};
  if (auto file = lookUp(*files_, *path)) {
    response.contentType = file->contentType;
    response.body = file->bytes;
  } else if (auto start = files_->find(kStartDocument)) {
    response.contentType = kStartDocumentType;
    response.body = start->bytes;
  } else {
    return refused(404);
  }
  // HEAD keeps the status, type and headers of the GET answer and drops only the body.
  if (head) response.body = {};
  return response;
}

AssetResponse AssetServer::refused(int status) const {
  // The body is left empty and the status is whatever the caller passed: 400, 404 or 405.
  return AssetResponse{.status = status, .contentType = "text/plain; charset=utf-8", .headers = headers_};
}

}  // namespace quorvel::host
