// Fixed2: the format of every real that the learner reads.
//
// Two decimals, halves rounded away from zero. The rounding is decided on the
// exact binary value of the float (every float has a finite decimal
// expansion), so the float nearest 2.675, which lies slightly below it, gives
// 2.67 and 0.125 gives 0.13. A minus sign is written only when the rounded
// value is not zero. At most five significant digits are kept: from a
// magnitude of 1000 on, the places beyond the fifth are written as 0.
#pragma once

#include <string>
#include <string_view>

namespace tanrelo {

// Sets the decimal separator that Fixed2 writes, once at start-up from the
// user's regional settings. An empty separator means a full stop.
void SetDecimalSeparator(std::string_view separator);

// The separator in force (a full stop until one is set).
const std::string& DecimalSeparator();

// X in fixed notation with two decimals, e.g. "10.00", "-0.13", "0.00".
// Infinities and NaN, which this program never forms, read "INF", "-INF",
// "NAN".
std::string Fixed2(float X);

}  // namespace tanrelo
