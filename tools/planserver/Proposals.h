#pragma once

#include "Mixing.h"

#include <string>
#include <string_view>

namespace qinglan::planserver {

// Number of digits a play class bets on: 二星 2 … 五星 5; 0 for an unknown class.
int PlayClassWidth(std::string_view playClass);

// A number text T of the form the conversion reads for this class and kind (digits to kill,
// "*"-separated groups per position, ","-separated pairs or patterns …), drawn from the stream.
std::string MakeProposal(std::string_view playClass, std::string_view kind, MixStream& stream);

// The quantity field of a play name: the count the kind is named after (杀2码 → 2, 复式7码 → 7,
// 单式8x8 → 8, 五星3胆 → 3), else 1. Plain digits, because the client sends it unencoded.
int KindQuantity(std::string_view kind);

} // namespace qinglan::planserver
