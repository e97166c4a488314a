#pragma once
// librsvg, opened the first time a piece drawing is parsed rather than when the program starts: only
// picture export draws SVG in this process, and the library costs some 2 MB of resident memory (its
// relocations are written as it loads) in a window that may never export a picture.

#include <librsvg/rsvg.h>

namespace quorvel::io {

struct SvgLibrary {
  decltype(&rsvg_handle_new_from_data) newFromData;
  decltype(&rsvg_handle_render_document) renderDocument;
};

// The library's entry points, or null when it cannot be opened. Opened once per process, on the first
// call from any thread, and kept open.
const SvgLibrary* svgLibrary();

}  // namespace quorvel::io
