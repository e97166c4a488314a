/*
 * Holds the one usage text the command-line tool prints, listing every command with its arguments
 * and what it does.
 */
#pragma once

namespace quorvel::cli {

// Adjacent string pieces are joined into one literal by the compiler, and every piece ends in a
// newline, so usageError can stream it straight after its own message line. Descriptions begin at
// one fixed column and continuation lines are padded to it, so a new command must keep that
// alignment. The defaults stated here (depth 14, one engine, 640 px, 400 px, 1000 ms) are plain
// text and do not follow changes made to the real defaults.
inline constexpr const char* kUsage =
    "usage: quorvel <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  perft FEN DEPTH [--960] [--divide]   count the leaves of the legal-move tree\n"
    "  fen-check TEXT [--960]               normalise a FEN or print why it is refused\n"
    "  san FEN UCI...                       write coordinate moves as a numbered SAN line\n"
    "  pgn check FILE                       print the number of games a PGN file holds\n"
    "  pgn normalize FILE                   read every game and write it again\n"
    "  link encode FILE                     make a share-link fragment from a PGN file\n"
    "  link decode FRAGMENT                 print the PGN text a share-link fragment carries\n"
    "                                       (FILE may be - for standard input)\n"
    "  image FEN -o FILE.png [--flip] [--size N] [--pieces SET] [--board THEME]\n"
    "                                       draw the position as a PNG (640 px unless --size)\n"
    "  gif FILE.pgn -o FILE.gif [--delay MS] [--flip] [--size N] [--pieces SET] [--board THEME]\n"
    "                                       animate the first game's main line (400 px, 1000 ms)\n"
    "  review FILE.pgn [-o OUT] [--depth N] [--engine PATH] [--jobs N] [--json]\n"
    "                                       review every game with the engine (depth 14, one engine):\n"
    "                                       PGN with categories as NAGs, [%eval] comments and the\n"
    "                                       headers WhiteAccuracy, BlackAccuracy, WhiteACPL, BlackACPL;\n"
    "                                       --json prints the figures instead; --jobs runs N engines\n"
    "  db import FILE.pgn DB                read a PGN file into an explorer index (SQLite)\n"
    "  db moves DB FEN [--player NAME [--as white|black|either]] [--json]\n"
    "                                       the moves played from the position, with their results\n"
    "  --help                               show this help\n";

}  // namespace quorvel::cli
