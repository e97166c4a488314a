#pragma once
// The content type a packed file is served with, chosen by its name's extension.

#include <string_view>

namespace quorvel::host {

std::string_view contentTypeFor(std::string_view path);

}  // namespace quorvel::host
