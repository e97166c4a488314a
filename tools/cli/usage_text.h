#pragma once

namespace quorvel::cli {

inline constexpr const char* kUsage =
    "usage: quorvel <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  perft FEN DEPTH [--960] [--divide]   count the leaves of the legal-move tree\n"
    "  fen-check TEXT [--960]               normalise a FEN or print why it is refused\n"
    "  san FEN UCI...                       write coordinate moves as a numbered SAN line\n"
    "  --help                               show this help\n";

}  // namespace quorvel::cli
