/*
 * Converts a class's task between its one-line text, the confirmed state of either exercise, and
 * the test of one click. ParseTask reads the leading word, passes a TaskReader to ParseFoci or
 * ParseDirectrix, requires the whole text to be consumed, and passes the result through Checked,
 * so every task it returns also satisfies IsTask. TaskOf builds the same struct from an exercise
 * state and checks it the same way. TestClick builds a fresh exercise state from the task and runs
 * that exercise's own LocusTest on the mapped pixel.
 */
#include "exercise/ClassTask.h"

#include <cmath>
#include <utility>

#include "exercise/DirectrixLocus.h"
#include "exercise/DirectrixState.h"
#include "exercise/ExerciseState.h"
#include "exercise/Locus.h"

namespace tanrelo::lesson {

namespace {

constexpr std::string_view kFociWord = "foci";
constexpr std::string_view kDirectrixWord = "directrix";
constexpr std::string_view kSumWord = "sum";
constexpr std::string_view kDiffWord = "diff";

constexpr bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }
constexpr bool IsCoordinate(std::int32_t v) { return InRange(v, -9, 9); }

TRealPoint PointOf(std::int32_t x, std::int32_t y) {
  return ZahyoR(static_cast<float>(x), static_cast<float>(y));
}

// A directrix task keeps the line's kind in Mode and its K in C; this forms the line as the
// exercise holds it.
directrix::TSen SenOf(const ClassTask& task) { return directrix::TSen{task.Mode, static_cast<float>(task.C)}; }

// Whether the task is one that ParseTask can give: every number in its range,
// the members a kind does not use 0, and F off ℓ.
bool IsTask(const ClassTask& t) {
  // Each case accepts what the parser of that kind can produce: Directrix never reads D, so only 0
  // passes. The OnSen check rejects "directrix 0,2 y=2 e=10", which parses but puts F on ℓ.
  switch (t.Kind) {
    case TaskKind::Foci:
      return IsCoordinate(t.A) && IsCoordinate(t.B) && IsCoordinate(t.C) && IsCoordinate(t.D) &&
             (t.Mode == kKyoriModeWa || t.Mode == kKyoriModeSa) && InRange(t.Value, 1, 99);
    case TaskKind::Directrix:
      return IsCoordinate(t.A) && IsCoordinate(t.B) && IsCoordinate(t.C) && t.D == 0 &&
             (t.Mode == directrix::kSenX || t.Mode == directrix::kSenY) && InRange(t.Value, 1, 99) &&
             !directrix::OnSen(SenOf(t), PointOf(t.A, t.B));
  }
  // Reached only for a Kind outside the enum's two values, as a cast integer could give.
  return false;
}

// A reader of the task's text that takes exactly what TaskText writes.
class TaskReader {
 public:
  explicit TaskReader(std::string_view text) : rest_(text) {}

  // Consumes nothing on a mismatch, so callers can try alternatives in turn, such as "sum" and
  // then "diff".
  bool Word(std::string_view word) {
    if (!rest_.starts_with(word)) return false;
    rest_.remove_prefix(word.size());
    return true;
  }

  // A decimal integer in lo..hi: an optional minus, then "0" or digits not
  // starting with 0; "-0" is not read (TaskText writes "0").
  std::optional<std::int32_t> Number(std::int32_t lo, std::int32_t hi) {
    const bool negative = Word("-");
    std::size_t n = 0;
    while (n < rest_.size() && n < 3 && rest_[n] >= '0' && rest_[n] <= '9') ++n;
    // "100" gives n 3 and fails here, before any range check.
    if (n == 0 || n > 2 || (n < rest_.size() && rest_[n] >= '0' && rest_[n] <= '9')) return std::nullopt;
    // "07" and "-0" fail; "0" alone reads 0.
    if (rest_[0] == '0' && (n > 1 || negative)) return std::nullopt;
    std::int32_t v = 0;
    // For "-35", the minus is consumed, n is 2 and v becomes 35, then -35, which fails InRange(-9,
    // 9).
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + (rest_[i] - '0');
    rest_.remove_prefix(n);
    if (negative) v = -v;
    if (!InRange(v, lo, hi)) return std::nullopt;
    return v;
  }

  // "X,Y", both coordinates.
  bool Point(std::int32_t& x, std::int32_t& y) {
    // On failure x and y keep their old values; the caller drops the task in that case.
    const auto px = Number(-9, 9);
    if (!px || !Word(",")) return false;
    const auto py = Number(-9, 9);
    if (!py) return false;
    x = *px;
    y = *py;
    return true;
  }

  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

std::optional<ClassTask> ParseFoci(TaskReader& r) {
  ClassTask t;
  t.Kind = TaskKind::Foci;
  // Exactly one space is required between parts, so "foci -3,0  3,0 sum 10" with two spaces fails.
  if (!r.Word(" ") || !r.Point(t.A, t.B) || !r.Word(" ") || !r.Point(t.C, t.D) || !r.Word(" ")) return std::nullopt;
  if (r.Word(kSumWord)) {
    t.Mode = kKyoriModeWa;
  } else if (r.Word(kDiffWord)) {
    t.Mode = kKyoriModeSa;
  } else {
    return std::nullopt;
  }
  if (!r.Word(" ")) return std::nullopt;
  // A Value of 0 fails here, as does anything above 99.
  const auto value = r.Number(1, 99);
  if (!value) return std::nullopt;
  t.Value = *value;
  return t;
}

std::optional<ClassTask> ParseDirectrix(TaskReader& r) {
  ClassTask t;
  t.Kind = TaskKind::Directrix;
  // D keeps its default 0, which IsTask requires for a directrix task.
  if (!r.Word(" ") || !r.Point(t.A, t.B) || !r.Word(" ")) return std::nullopt;
  if (r.Word("x=")) {
    t.Mode = directrix::kSenX;
  } else if (r.Word("y=")) {
    t.Mode = directrix::kSenY;
  } else {
    return std::nullopt;
  }
  const auto k = r.Number(-9, 9);
  // K directly follows "x=" or "y=", then " e=" introduces the tenths, so "e=10" gives Value 10.
  if (!k || !r.Word(" e=")) return std::nullopt;
  t.C = *k;
  const auto tenths = r.Number(1, 99);
  if (!tenths) return std::nullopt;
  t.Value = *tenths;
  return t;
}

// A confirmed coordinate back as the integer it was typed as, or none when
// it is not one of -9..9.
std::optional<std::int32_t> Typed(float v) {
  // The negated comparison also rejects NaN. Comparing with nearbyint passes only whole numbers,
  // so 2.5f gives none and -3.0f gives -3.
  if (!(v >= -9.0f && v <= 9.0f) || std::nearbyint(v) != v) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::optional<ClassTask> Checked(const ClassTask& t) {
  if (!IsTask(t)) return std::nullopt;
  return t;
}

}  // namespace

// std::to_string writes no plus sign or leading zero, and writes "0" for zero, which are the forms
// Number accepts. Any task that passes IsTask therefore parses back to itself: {Directrix, 0, 2,
// -2, 0, kSenY, 10} gives "directrix 0,2 y=-2 e=10".
std::string TaskText(const ClassTask& task) {
  auto n = [](std::int32_t v) { return std::to_string(v); };
  auto point = [&](std::int32_t x, std::int32_t y) { return n(x) + "," + n(y); };
  if (task.Kind == TaskKind::Directrix) {
    return std::string(kDirectrixWord) + " " + point(task.A, task.B) + " " +
           (task.Mode == directrix::kSenX ? "x=" : "y=") + n(task.C) + " e=" + n(task.Value);
  }
  // Any Kind other than Directrix is written as foci, and any Mode other than kKyoriModeWa is
  // written as diff.
  return std::string(kFociWord) + " " + point(task.A, task.B) + " " + point(task.C, task.D) + " " +
         std::string(task.Mode == kKyoriModeWa ? kSumWord : kDiffWord) + " " + n(task.Value);
}

ClassTask Canonical(const ClassTask& task) {
  ClassTask kept = task;
  // std::pair compares x first, then y: foci (3,0) and (-3,0) become (-3,0), (3,0). Equal foci are
  // left as they are.
  if (kept.Kind == TaskKind::Foci && std::pair(kept.C, kept.D) < std::pair(kept.A, kept.B)) {
    std::swap(kept.A, kept.C);
    std::swap(kept.B, kept.D);
  }
  return kept;
}

std::optional<ClassTask> ParseTask(std::string_view text) {
  TaskReader r(text);
  std::optional<ClassTask> task;
  // If neither word matches, task stays empty and the parse fails.
  if (r.Word(kDirectrixWord)) {
    task = ParseDirectrix(r);
  } else if (r.Word(kFociWord)) {
    task = ParseFoci(r);
  }
  // Rejects trailing text, such as a space after the value.
  if (!task || !r.AtEnd()) return std::nullopt;
  return Checked(*task);
}

std::optional<ClassTask> TaskOf(const tanrelo::ExerciseState& state) {
  if (!LocusReady(state)) return std::nullopt;
  // Confirmed coordinates are floats; a non-whole value or one outside -9..9 gives no task.
  const auto a = Typed(state.F1.X), b = Typed(state.F1.Y), c = Typed(state.F2.X), d = Typed(state.F2.Y);
  if (!a || !b || !c || !d) return std::nullopt;
  // KyoriMode and KyoriValue are taken as they stand; an unknown mode or a target of 0 fails in
  // Checked.
  return Checked(ClassTask{TaskKind::Foci, *a, *b, *c, *d, state.KyoriMode, state.KyoriValue});
}

std::optional<ClassTask> TaskOf(const tanrelo::directrix::ExerciseState& state) {
  // The count is checked before it indexes Layers below.
  if (!directrix::LocusReady(state) || state.LayerCount < 1 || state.LayerCount > directrix::kLayerCapacity) {
    return std::nullopt;
  }
  const auto a = Typed(state.F.X), b = Typed(state.F.Y), k = Typed(state.Sen.K);
  if (!a || !b || !k) return std::nullopt;
  // StartLayer always puts the latest confirmed e last, so this is the e in force.
  const directrix::ZanzoLayer& newest = state.Layers[static_cast<std::size_t>(state.LayerCount - 1)];
  return Checked(ClassTask{TaskKind::Directrix, *a, *b, *k, 0, state.Sen.Kind, newest.RisinrituTenths});
}

bool IsZoomSpan(std::int32_t viewSpan) {
  // Every position of the zoom bar, 0..100; the spans they give are few.
  for (std::int32_t position = 0; position <= 100; ++position) {
    if (PositiontoSpan(position) == viewSpan) return true;
  }
  return false;
}

std::optional<ClickTest> TestClick(const ClassTask& task, std::int32_t x, std::int32_t y, std::int32_t viewSpan) {
  // IsTask is checked here as well because the task may not come from ParseTask. It guarantees the
  // line kind and the 1..99 e that StartLayer and LocusTest assume.
  if (!InRange(x, 0, kDrawingArea.ClientRight - 1) || !InRange(y, 0, kDrawingArea.ClientBottom - 1) ||
      !IsZoomSpan(viewSpan) || !IsTask(task)) {
    return std::nullopt;
  }
  // The pixel as the press on the drawing area takes it.
  const TRealPoint dot{static_cast<float>(x), static_cast<float>(y)};
  ClickTest result;
  result.P = Plane(viewSpan, kDrawingArea).DottoZahyo(dot);

  // The state each exercise holds once these conditions are confirmed and
  // P is placed, tested by that exercise's own locus test.
  if (task.Kind == TaskKind::Foci) {
    tanrelo::ExerciseState s;
    s.ViewSpan = viewSpan;
    s.F1 = PointOf(task.A, task.B);
    s.F2 = PointOf(task.C, task.D);
    s.KyoriMode = task.Mode;
    s.KyoriValue = task.Value;
    s.Zanzo[0] = result.P;
    result.Hit = tanrelo::LocusTest(s).Hit;
  } else {
    directrix::ExerciseState s;
    s.ViewSpan = viewSpan;
    // On a fresh state this leaves one or more layers with the newest holding task.Value, meeting
    // LocusTest's LayerCount precondition.
    directrix::StartLayer(s, PointOf(task.A, task.B), SenOf(task), task.Value);
    // LocusTest reads only F, Sen, P and the newest layer; the flags complete the state as a
    // confirmed exercise holds it.
    s.ConditionSet = 1;
    s.P = result.P;
    s.PointSet = 1;
    result.Hit = directrix::LocusTest(s).Hit;
  }
  return result;
}

}  // namespace tanrelo::lesson
