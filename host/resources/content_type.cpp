/*
 * Chooses a content type from the last extension of a path's final segment, matched
 * case-insensitively against a fixed table; anything unmatched is plain text.
 */
#include "host/resources/content_type.h"

#include <algorithm>
#include <cctype>

namespace quorvel::host {
namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view contentType;
};

constexpr ExtensionType kTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"wasm", "application/wasm"},
    {"tsv", "text/tab-separated-values; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string_view contentTypeFor(std::string_view path) {
  // When the path has no '/', npos + 1 wraps to 0 and the whole path is the name. For
  // "dir.v2/readme" the name is "readme", which has no dot.
  const std::string_view name = path.substr(path.find_last_of('/') + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return "text/plain";
  const std::string_view extension = name.substr(dot + 1);
  for (const ExtensionType& type : kTypes) {
    // The four-iterator std::equal needs equal lengths, so "htm" never matches "html". "app.JS"
    // gives text/javascript, and "file." gives an empty extension that matches nothing.
    if (equalsIgnoringCase(type.extension, extension)) return type.contentType;
  }
  return "text/plain";
}

}  // namespace quorvel::host
