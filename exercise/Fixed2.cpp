#include "exercise/Fixed2.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "exercise/Extended.h"
#include "exercise/Texts.h"

namespace tanrelo {
namespace {

std::string& Separator() {
  static std::string separator(kDefaultDecimalSeparator);
  return separator;
}

// A non-negative integer as decimal digits, most significant first.
using Digits = std::vector<std::uint8_t>;

void MultiplyBy(Digits& n, std::uint32_t factor) {
  std::uint32_t carry = 0;
  for (auto it = n.rbegin(); it != n.rend(); ++it) {
    const std::uint32_t v = static_cast<std::uint32_t>(*it) * factor + carry;
    *it = static_cast<std::uint8_t>(v % 10);
    carry = v / 10;
  }
  while (carry != 0) {
    n.insert(n.begin(), static_cast<std::uint8_t>(carry % 10));
    carry /= 10;
  }
}

// The exact decimal expansion of |x| for a finite x: its digits and how many
// of them lie after the decimal point.
void ExactDecimal(float x, Digits& digits, std::size_t& fractionDigits) {
  int exponent = 0;
  const float fraction = std::frexp(std::fabs(x), &exponent);  // |x| = fraction * 2^exponent
  auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  exponent -= 24;  // |x| = mantissa * 2^exponent exactly

  digits.clear();
  if (mantissa == 0) digits.push_back(0);
  while (mantissa != 0) {
    digits.insert(digits.begin(), static_cast<std::uint8_t>(mantissa % 10));
    mantissa /= 10;
  }
  fractionDigits = 0;
  if (exponent >= 0) {
    for (int i = 0; i < exponent; ++i) MultiplyBy(digits, 2);
  } else {
    // m / 2^k = m * 5^k / 10^k
    for (int i = 0; i < -exponent; ++i) MultiplyBy(digits, 5);
    fractionDigits = static_cast<std::size_t>(-exponent);
  }
}

}  // namespace

void SetDecimalSeparator(std::string_view separator) {
  Separator() = std::string(separator.empty() ? kDefaultDecimalSeparator : separator);
}

const std::string& DecimalSeparator() { return Separator(); }

std::string Fixed2(float X) {
  if (std::isnan(X)) return std::string(kNotANumber);
  if (std::isinf(X)) return (X < 0 ? std::string(kMinusSign) : std::string()) + std::string(kInfinity);

  // Below 1000 a float times 100 is exact in the extended format (a 24-bit
  // by 7-bit product), and so is its fraction: the half is decided on the
  // exact value without the digit expansion below.
  const Extended magnitude = Fabs(Extended(X));
  if (magnitude < 1000) {
    const Extended hundredths = magnitude * 100;
    Extended whole = Floor(hundredths);
    if (hundredths - whole >= 0.5) whole = whole + 1;
    const auto n = static_cast<std::uint64_t>(whole.Truncate());
    std::string out;
    if (std::signbit(X) && n != 0) out += kMinusSign;
    out += std::to_string(n / 100);
    out += Separator();
    out += static_cast<char>('0' + n / 10 % 10);
    out += static_cast<char>('0' + n % 10);
    return out;
  }

  Digits digits;
  std::size_t fractionDigits = 0;
  ExactDecimal(X, digits, fractionDigits);
  // Put the point inside the digit string: at least one integer digit.
  while (digits.size() <= fractionDigits) digits.insert(digits.begin(), 0);
  std::size_t integerDigits = digits.size() - fractionDigits;
  std::size_t lead = 0;
  while (lead + 1 < integerDigits && digits[lead] == 0) ++lead;
  digits.erase(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(lead));
  integerDigits -= lead;
  const bool integerIsZero = integerDigits == 1 && digits[0] == 0;

  // Places kept after the point: two, or fewer so that at most five
  // significant digits remain (negative: round inside the integer part).
  const std::ptrdiff_t significant = integerIsZero ? 0 : static_cast<std::ptrdiff_t>(integerDigits);
  const std::ptrdiff_t keep = significant >= 4 ? 5 - significant : 2;
  const auto cut = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(integerDigits) + keep);

  while (digits.size() <= cut) digits.push_back(0);
  const bool roundUp = digits[cut] >= 5;  // half or more of the last kept place
  digits.resize(cut);
  if (roundUp) {
    std::size_t i = digits.size();
    bool carry = true;
    while (carry && i > 0) {
      --i;
      if (digits[i] == 9) {
        digits[i] = 0;
      } else {
        ++digits[i];
        carry = false;
      }
    }
    if (carry) {
      digits.insert(digits.begin(), 1);
      ++integerDigits;
    }
  }

  std::string integerPart;
  std::string fractionPart;
  if (keep >= 0) {
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(keep);
    for (std::size_t i = 0; i < intLen; ++i) integerPart += static_cast<char>('0' + digits[i]);
    for (std::size_t i = intLen; i < digits.size(); ++i) fractionPart += static_cast<char>('0' + digits[i]);
  } else {
    for (auto d : digits) integerPart += static_cast<char>('0' + d);
    integerPart.append(static_cast<std::size_t>(-keep), '0');
  }
  while (fractionPart.size() < 2) fractionPart += '0';
  std::size_t zeros = 0;
  while (zeros + 1 < integerPart.size() && integerPart[zeros] == '0') ++zeros;
  integerPart.erase(0, zeros);
  if (integerPart.empty()) integerPart.push_back('0');

  const bool nonZero = integerPart != "0" || fractionPart != "00";
  std::string out;
  if (std::signbit(X) && nonZero) out += kMinusSign;
  out += integerPart;
  out += Separator();
  out += fractionPart;
  return out;
}

}  // namespace tanrelo
