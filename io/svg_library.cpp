/*
 * Opens librsvg at run time and looks up the two entry points the piece drawing uses; if either is
 * missing, no library is returned.
 */
#include "io/svg_library.h"

#include <dlfcn.h>

#include <optional>

namespace quorvel::io {
namespace {

// The library's run-time name: the one the build's pkg-config file links against.
constexpr const char* kLibraryName = "librsvg-2.so.2";

template <class Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::optional<SvgLibrary> open() {
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  SvgLibrary entries{};
  if (!resolve(library, "rsvg_handle_new_from_data", entries.newFromData) ||
      !resolve(library, "rsvg_handle_render_document", entries.renderDocument)) {
    dlclose(library);
    return std::nullopt;
  }
  return entries;
}

}  // namespace

const SvgLibrary* svgLibrary() {
  // A function-local static is initialised once even under concurrent first calls, and a failed
  // open is remembered as well.
  static const std::optional<SvgLibrary> entries = open();
  return entries ? &*entries : nullptr;
}

}  // namespace quorvel::io
