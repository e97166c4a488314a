// quorvel_pack: compresses files with Brotli into a C++ source holding the table of packed files.
//
//   quorvel_pack OUT.cpp ENTRY...
//
// ENTRY is "/packed/path=FILE", "/prefix=FOLDER" (every file below it) or "@LIST" (see pack_list.h).

#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "tools/pack/brotli_compress.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/pack_list.h"
#include "tools/pack/table_writer.h"

namespace {

namespace fs = std::filesystem;
using quorvel::pack::PackError;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(fs::file_size(file), '\0');
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    throw PackError("cannot read " + file.string());
  }
  return bytes;
}

// Written beside the target and renamed over it, so an interrupted build never leaves half a table.
void writeOutput(const fs::path& target, std::span<const quorvel::pack::PackedData> files) {
  const fs::path temporary = target.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    quorvel::pack::writeTableSource(out, files);
    out.flush();
    if (!out) throw PackError("cannot write " + temporary.string());
  }
  fs::rename(temporary, target);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: quorvel_pack OUT.cpp [/path=FILE | /prefix=FOLDER | @LIST]...\n";
    return 2;
  }
  try {
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    std::vector<quorvel::pack::PackedData> files;
    for (const quorvel::pack::PackEntry& entry : quorvel::pack::expandEntries(arguments)) {
      const std::string bytes = readFile(entry.source);
      files.push_back({entry.packedPath, quorvel::pack::brotliCompress(bytes), bytes.size()});
    }
    writeOutput(argv[1], files);
  } catch (const std::exception& error) {
    std::cerr << "quorvel_pack: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
