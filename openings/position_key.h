#pragma once
// The key under which the opening index files a position: the first four FEN fields (placement, side
// to move, castling, en-passant square) joined by single blanks, without the two move counters. The
// rules write an en-passant square only when the capture is possible, so transpositions meet.

#include <string>
#include <string_view>

namespace quorvel::openings {

std::string positionKey(std::string_view fen);

}  // namespace quorvel::openings
