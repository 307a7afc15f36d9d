/*
 * Makes, checks and normalises a class's join code. NewJoinCode maps random bytes from RAND_bytes
 * onto kJoinAlphabet, and NormaliseJoinCode tidies what a learner typed and then asks IsJoinCode,
 * so both end at one rule: kJoinCodeLength characters, each from the alphabet.
 */
#include "JoinCode.h"

#include <openssl/rand.h>

#include <array>

namespace tanrelo::server {

std::string NewJoinCode() {
  // Bytes at or above the largest multiple of the alphabet's size are
  // drawn again, so that every character is equally likely.
  constexpr unsigned kBound = 256 - 256 % kJoinAlphabet.size();
  std::string code;
  while (code.size() < kJoinCodeLength) {
    std::array<unsigned char, 16> bytes{};
    // A failed draw returns an empty string and throws away any characters already made.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
    for (const unsigned char byte : bytes) {
      // With 22 characters kBound is 242, so byte 200 becomes the character at 200 % 22 = 2 and
      // byte 250 is skipped. Once the code is full, the rest of the batch is skipped.
      if (byte >= kBound || code.size() == kJoinCodeLength) continue;
      code += kJoinAlphabet[byte % kJoinAlphabet.size()];
    }
  }
  return code;
}

bool IsJoinCode(std::string_view text) {
  if (text.size() != kJoinCodeLength) return false;
  for (const char c : text)
    if (kJoinAlphabet.find(c) == std::string_view::npos) return false;
  return true;
}

std::optional<std::string> NormaliseJoinCode(std::string_view typed) {
  std::string code;
  for (const char c : typed) {
    if (c == ' ' || c == '-') continue;
    // Stops at a seventh kept character instead of reading the whole input.
    if (code.size() == kJoinCodeLength) return std::nullopt;
    code += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (!IsJoinCode(code)) return std::nullopt;
  return code;
}

}  // namespace tanrelo::server
