// What the class server reads from a learner: the body of a hit, strict JSON
// of exactly these members, no others, each once:
//   {"learner":"<32 lowercase hex digits>","seq":N,"task":"<task text>",
//    "x":X,"y":Y,"span":S}
// seq is 0..2^31-1 (the page counts its hits from 0), x and y are the
// clicked pixel of the drawing area, span the ViewSpan the click was made at.
// The task text is read by ParseTask. Ranges of x, y and span are checked
// by the test of the click (TestClick), not here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exercise/ClassTask.h"

namespace tanrelo::server {

// The longest body a learner's hit can have; a longer one is refused (413)
// before it is read.
inline constexpr std::size_t kMaxLearnerBody = 512;

struct LearnerHit {
  std::string Learner;  // 32 lowercase hex digits: a random number the page holds in memory
  std::int64_t Seq = 0;
  lesson::ClassTask Task;
  std::int32_t X = 0, Y = 0, Span = 0;
};

bool IsLearnerId(std::string_view text);

// None for anything but a well-formed body as above.
std::optional<LearnerHit> ParseLearnerHit(std::string_view body);

}  // namespace tanrelo::server
