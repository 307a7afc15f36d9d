// Everything the class server reads from a learner, on arbitrary bytes:
// the body of a hit, and the test of the click it carries; a task's text,
// which must read back as exactly what it writes, and whose foci in either
// order are one task with the same hits; and a typed join code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <string_view>

#include "JoinCode.h"
#include "LearnerRequest.h"
#include "exercise/ClassTask.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const auto hit = tanrelo::server::ParseLearnerHit(input)) {
    Check(tanrelo::server::IsLearnerId(hit->Learner));
    Check(hit->Seq >= 0 && hit->Seq <= 2147483647);
    Check(tanrelo::lesson::ParseTask(tanrelo::lesson::TaskText(hit->Task)) == hit->Task);
    if (const auto click = tanrelo::lesson::TestClick(hit->Task, hit->X, hit->Y, hit->Span)) {
      Check(hit->X >= 0 && hit->X < 660 && hit->Y >= 0 && hit->Y < 660);
      Check(tanrelo::lesson::IsZoomSpan(hit->Span));
      Check(std::isfinite(click->P.X) && std::isfinite(click->P.Y));
    }
  }

  if (const auto task = tanrelo::lesson::ParseTask(input)) {
    Check(tanrelo::lesson::TaskText(*task) == input);
    // Any pixel of the area at any span: the test of a click never fails
    // on a task that reads.
    const auto x = static_cast<std::int32_t>(size * 37 % 660);
    const auto y = static_cast<std::int32_t>(size * 101 % 660);
    const auto span = 4 + static_cast<std::int32_t>(size % 33);
    const auto click = tanrelo::lesson::TestClick(*task, x, y, span);
    Check(click.has_value());
    const auto kept = tanrelo::lesson::Canonical(*task);
    Check(tanrelo::lesson::Canonical(kept) == kept);
    Check(tanrelo::lesson::ParseTask(tanrelo::lesson::TaskText(kept)) == kept);
    const auto same = tanrelo::lesson::TestClick(kept, x, y, span);
    Check(same.has_value() && same->Hit == click->Hit);
  }

  if (const auto code = tanrelo::server::NormaliseJoinCode(input)) {
    Check(tanrelo::server::IsJoinCode(*code));
    Check(tanrelo::server::NormaliseJoinCode(*code) == code);
  }
  return 0;
}
