// A class's join code: six characters that a learner types, or scans as part
// of the join address. Its alphabet leaves out the characters that look like
// others on a board or in a child's hand: no 0/O/Q, 1/I/L, 2/Z, 5/S, 8/B,
// U/V. That leaves 22, so there are 22^6 = 113,379,904 codes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tanrelo::server {

inline constexpr std::string_view kJoinAlphabet = "ACDEFGHJKMNPRTWXY34679";
inline constexpr std::size_t kJoinCodeLength = 6;

// A new code from the system's random source; empty when it fails.
std::string NewJoinCode();

// Whether the text is a code as NewJoinCode writes it (upper case).
bool IsJoinCode(std::string_view text);

// What a learner typed, as a code: letters in upper case, spaces and hyphens
// dropped. None when what remains is not a code.
std::optional<std::string> NormaliseJoinCode(std::string_view typed);

}  // namespace tanrelo::server
