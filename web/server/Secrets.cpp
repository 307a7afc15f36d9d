/*
 * Makes secrets, hashes them and compares hashes, all with OpenSSL. Every text it gives is
 * lowercase hex made by Hex, so two hashes compare byte by byte with CRYPTO_memcmp.
 */
#include "Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

namespace tanrelo::server {

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string Hex(const unsigned char* bytes, std::size_t n) {
  std::string text;
  text.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    // High nibble first: the byte 0x3f becomes "3f".
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

}  // namespace

std::string NewSecret() {
  std::array<unsigned char, 16> bits{};
  if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1) return {};
  return Hex(bits.data(), bits.size());
}

std::string HashSecret(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) return {};
  return Hex(digest.data(), length);
}

bool SameHash(std::string_view a, std::string_view b) {
  // An empty hash, which HashSecret gives when the digest fails, never equals anything, not even
  // another empty one.
  return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool SameSecret(std::string_view given, std::string_view known) {
  // An empty known secret matches nothing, whatever is given.
  return !known.empty() && SameHash(HashSecret(given), HashSecret(known));
}

}  // namespace tanrelo::server
