// The teachers' secrets and the board's teacher pass: made from the
// system's random source, kept only as hashes, and compared in constant
// time, so that neither a stolen lesson file nor the time an answer takes
// tells them.
#pragma once

#include <string>
#include <string_view>

namespace tanrelo::server {

// A new secret: 32 lowercase hex digits (128 random bits). Empty when the
// system's random source fails.
std::string NewSecret();

// The SHA-256 of the text, as 64 lowercase hex digits.
std::string HashSecret(std::string_view text);

// Whether two texts are equal, in a time that depends on neither text's
// contents (they are hashed first, so not on their lengths either).
bool SameSecret(std::string_view given, std::string_view known);

// Whether two hashes of HashSecret are equal, in constant time.
bool SameHash(std::string_view a, std::string_view b);

}  // namespace tanrelo::server
