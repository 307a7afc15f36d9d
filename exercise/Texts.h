// Every text the model and the picture write while the program runs: the
// strip's fixed words, what the keypad writes into the entry labels, and the
// characters of a formatted number. The form's own captions are in its
// design; nothing else that is shown is typed anywhere but here.
//
// The web page's build reads this file as text (web/make/facts.py) and cuts
// its fonts down to the characters it finds, so that the page can show
// whatever the model writes. Keep each text on a line of its own, spelled as
//   inline constexpr std::string_view kName = "text";
// in plain UTF-8, with no escapes: the reader stops the build otherwise.
#pragma once

#include <string_view>

namespace tanrelo {

// The strip's point box: "点Ｐ (x , y)".
inline constexpr std::string_view kPointCaption = "点Ｐ ";
inline constexpr std::string_view kPointOpen = "(";
inline constexpr std::string_view kPointComma = " , ";
inline constexpr std::string_view kPointClose = ")";

// The strip's result box: "距離の和＝d 誤差＝e" or "距離の差＝d 誤差＝e".
inline constexpr std::string_view kWaResultCaption = "距離の和＝";
inline constexpr std::string_view kSaResultCaption = "距離の差＝";
inline constexpr std::string_view kErrorCaption = " 誤差＝";

// Captions of the keypad keys that are data: the sum and difference keys'
// captions become the distance label's caption.
inline constexpr std::string_view kWaCaption = "和＝";
inline constexpr std::string_view kSaCaption = "差＝";

// What the keypad writes into an entry label: an indent, then a pending
// minus and full-width digits.
inline constexpr std::string_view kEntryIndent = " ";
inline constexpr std::string_view kMinusText = "－";
// U+FF10..U+FF19, three bytes each in UTF-8.
inline constexpr std::string_view kFullWidthDigits = "０１２３４５６７８９";
static_assert(kFullWidthDigits.size() == 30);

// A formatted number (Fixed2): ASCII digits (written as '0' + digit), a
// minus sign, the decimal separator (the system's; this one until it is set)
// and the words for what is not a number.
inline constexpr std::string_view kDigits = "0123456789";
inline constexpr std::string_view kMinusSign = "-";
inline constexpr std::string_view kDefaultDecimalSeparator = ".";
inline constexpr std::string_view kNotANumber = "NAN";
inline constexpr std::string_view kInfinity = "INF";

}  // namespace tanrelo
