#pragma once
// The header fields the game record panel offers, in the order shown, with their labels.

#include <algorithm>
#include <array>
#include <string_view>

namespace quorvel::core {

struct HeaderField {
  std::string_view tag;
  std::string_view label;
};

inline constexpr std::array<HeaderField, 6> kHeaderFields = {{
    {"Event", "Evento"},
    {"White", "Bianco"},
    {"Black", "Nero"},
    {"Date", "Data"},
    {"Site", "Luogo"},
    {"Round", "Turno"},
}};

inline bool isEditableHeader(std::string_view tag) {
  return std::any_of(kHeaderFields.begin(), kHeaderFields.end(),
                     [tag](const HeaderField& field) { return field.tag == tag; });
}

}  // namespace quorvel::core
