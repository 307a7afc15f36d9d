// Random input on the real form: every kind of input a learner can give, from
// fixed seeds, with the exercise's invariants checked after every event.
// TANRELO_MONKEY_EVENTS sets the number of events (200,000 by default);
// TANRELO_MONKEY_SEED the first seed.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "window/Quorvelsrc.h"

namespace tanrelo {
namespace {

// Returns the variable parsed as a base-10 number when it is set, starts with digits and is above
// zero, and the fallback otherwise. Text after the digits is ignored: "12abc" gives 12. "0", "-5",
// "abc" or an empty value give the fallback.
long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return (end != v && n > 0) ? n : fallback;
}

// True only for a whole number from -9 to 9. For example, 3.0 passes, 2.5 fails because rounding
// moves it, and 10.0 fails the range; NaN fails every comparison.
bool IsWhole(float v) { return std::nearbyint(v) == v && v >= -9.0f && v <= 9.0f; }

// The invariants of the exercise and of what the window shows of it.
std::string Broken(const TQuorvel_Form& form) {
  const Exercise& m = form.Model();
  const ExerciseState& s = m.State;
  // An entry field's state may only be 0 or 9, never anything in between.
  auto entry = [](int st) { return st == 0 || st == 9; };
  if (!entry(s.F1XState) || !entry(s.F1YState) || !entry(s.F2XState) || !entry(s.F2YState)) return "entry state";
  if (s.KyoriState != 0 && s.KyoriState != 1 && s.KyoriState != 8 && s.KyoriState != 9) return "KyoriState";
  if (s.PointSet != 0 && s.PointSet != 1) return "PointSet";
  if (s.ActiveField < 1 || s.ActiveField > 5) return "ActiveField";
  if (s.KyoriMode < 0 || s.KyoriMode > 2) return "KyoriMode";
  for (int v : {s.F1XValue, s.F1YValue, s.F2XValue, s.F2YValue}) {
    if (v < -9 || v > 9) return "coordinate value";
  }
  // A target value is either unset (0) or one of 1 to 99.
  if (s.KyoriValue != 0 && (s.KyoriValue < 1 || s.KyoriValue > 99)) return "KyoriValue";
  if (s.ZanzoCount < 0 || s.ZanzoCount > kZanzoCapacity) return "ZanzoCount";
  if (!IsWhole(s.F1.X) || !IsWhole(s.F1.Y) || !IsWhole(s.F2.X) || !IsWhole(s.F2.Y)) return "F1/F2";
  if (s.ViewSpan < 4 || s.ViewSpan > 36) return "ViewSpan";
  // Once a target exists (state 1 or above), the mode must be sum or difference, and the caption
  // must match that mode.
  if (s.KyoriState >= 1) {
    if (s.KyoriMode == 1 && s.KyoriCaption != kWaCaption) return "sum caption";
    if (s.KyoriMode == 2 && s.KyoriCaption != kSaCaption) return "difference caption";
    if (s.KyoriMode == 0) return "KyoriMode with a target";
  }
  // Counts the selectors held down. Each button's widget must show the same down state and caption
  // colour as its model.
  int down = 0;
  for (Sbn b : kSpeedButtons) {
    const SpeedButtonModel& bm = m.Button(b);
    if (bm.Down) ++down;
    const SpeedButton* w = form.SpeedButtonOf(b);
    if (w->ShownDown() != bm.Down || w->CaptionColor() != ToQColor(bm.FontColor)) return "speed button shown";
  }
  if (down > 1) return "two selectors down";
  // The two point buttons act as one-shot clicks, so neither may remain down after an event.
  if (m.Button(Sbn::F1Zahyo).Down || m.Button(Sbn::F2Zahyo).Down) return "point button stayed down";
  // The array is in field order, so field f (1 to 5) is checked against labels[f - 1]; field 5 is
  // the target label.
  const QLabel* labels[] = {form.LblX1Zahyo, form.LblY1Zahyo, form.LblX2Zahyo, form.LblY2Zahyo, form.LblKyori};
  const int states[] = {s.F1XState, s.F1YState, s.F2XState, s.F2YState};
  for (int f = 1; f <= 5; ++f) {
    const std::string text = m.Label(f);
    if (labels[f - 1]->text().toStdString() != text) return "label shown";
    if (f <= 4) {
      // Empty, " －", or " " + optional minus + one full-width digit.
      const bool ok = text.empty() || text == " －" || (text.size() == 4 && text[0] == ' ') ||
                      (text.size() == 7 && text.rfind(" －", 0) == 0);
      if (!ok) return "coordinate label text";
      // A field in state 0 may show nothing, or a lone minus typed before a digit, but never a
      // digit.
      if (states[f - 1] == 0 && !text.empty() && text != " －") return "digit shown for an empty field";
    } else {
      // The target label is empty exactly when no target is set.
      if ((s.KyoriState == 0) != text.empty()) return "target label vs KyoriState";
      if (!text.empty() && text.rfind(" " + s.KyoriCaption, 0) != 0) return "target label caption";
    }
  }
  return {};
}

// Drives the form with inputs drawn from a seeded mt19937, so a given seed always replays the same
// sequence of events.
class Monkey {
 public:
  Monkey(TQuorvel_Form& form, unsigned seed) : form_(form), rng_(seed) {
    keys_ = {form.Btn00, form.Btn01, form.Btn02, form.Btn03, form.Btn04, form.Btn05, form.Btn06,
             form.Btn07, form.Btn08, form.Btn09, form.BtnMinus, form.BtnKettei, form.BtnKesu,
             form.BtnKyoriWa, form.BtnKyoriSa, form.BtnDot, form.BtnRoot, form.BtnPlus, form.BtnSai};
    selectors_ = {form.SbnX1Zahyo, form.SbnY1Zahyo, form.SbnX2Zahyo, form.SbnY2Zahyo,
                  form.SbnKyori,   form.SbnF1Zahyo, form.SbnF2Zahyo};
  }

  // One random input; returns what it was, for the failure message.
  std::string Step() {
    // Splits 100 equally likely kinds: 0–39 keypad (40%), 40–57 selectors (18%), 58–79
    // drawing-area clicks (22%), 80–94 scroll bar (15%) and 95–99 focus keys (5%).
    const int kind = Pick(0, 99);
    if (kind < 40) {
      QWidget* key = keys_[static_cast<std::size_t>(Pick(0, static_cast<int>(keys_.size()) - 1))];
      QTest::mouseClick(key, Qt::LeftButton);
      return "key " + key->objectName().toStdString();
    }
    if (kind < 58) {
      QWidget* sel = selectors_[static_cast<std::size_t>(Pick(0, static_cast<int>(selectors_.size()) - 1))];
      QTest::mouseClick(sel, Qt::LeftButton);
      return "selector " + sel->objectName().toStdString();
    }
    if (kind < 80) {
      // Points run from 0 to 659 on both axes, so clicks can also land outside the drawing area's
      // size.
      const QPoint at(Pick(0, 659), Pick(0, 659));
      static const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
      const Qt::MouseButton b = buttons[Pick(0, 2)];
      // One click in ten is a double click.
      if (Pick(0, 9) == 0) {
        QTest::mouseDClick(form_.PaintBox1, b, Qt::NoModifier, at);
        return "double click";
      }
      QTest::mouseClick(form_.PaintBox1, b, Qt::NoModifier, at);
      return "click";
    }
    if (kind < 95) {
      ScrollBar* bar = form_.ScrollBar1;
      switch (Pick(0, 7)) {
        case 0: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return "scroll line";
        case 1: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return "scroll line back";
        case 2: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return "scroll page";
        case 3: bar->triggerAction(QAbstractSlider::SliderToMinimum); return "scroll home";
        case 4: bar->triggerAction(QAbstractSlider::SliderToMaximum); return "scroll end";
        // Holding the slider down around the move makes it act as a drag followed by a release.
        // The positions -20 to 120 can lie outside the bar's range.
        case 5:
          bar->setSliderDown(true);
          bar->setSliderPosition(Pick(-20, 120));
          bar->setSliderDown(false);
          return "drag and release";
        default: {
          bar->setFocus();
          static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                                         Qt::Key_PageUp, Qt::Key_PageDown};
          QTest::keyClick(bar, keys[Pick(0, 5)]);
          return "scroll key";
        }
      }
    }
    // Keyboard on whatever has the focus: Tab, space and Enter.
    static const Qt::Key keys[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return};
    // With no widget in focus, the keys go to the form itself.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : static_cast<QWidget*>(&form_), keys[Pick(0, 3)]);
    return "keyboard";
  }

 private:
  // Both ends are inclusive. A new distribution is made on each call, but the state lives in rng_,
  // so the results still depend only on the seed.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  TQuorvel_Form& form_;
  std::mt19937 rng_;
  std::vector<QWidget*> keys_;
  std::vector<QWidget*> selectors_;
};

TEST(Monkey, RandomInputKeepsTheExerciseSound) {
  // Events are shared out over consecutive seeds, 20,000 per seed. With the default of 200,000,
  // that means ten seeds, starting from the first one.
  const long total = EnvNumber("TANRELO_MONKEY_EVENTS", 200000);
  const auto firstSeed = static_cast<unsigned>(EnvNumber("TANRELO_MONKEY_SEED", 20261212));
  constexpr long kPerSeed = 20000;

  long done = 0;
  // Each seed gets a new form, so no state carries over from one seed to the next.
  for (unsigned seed = firstSeed; done < total; ++seed) {
    TQuorvel_Form form;
    form.resize(1017, 713);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.Activated());
    Monkey monkey(form, seed);
    for (long i = 0; i < kPerSeed && done < total; ++i, ++done) {
      const std::string what = monkey.Step();
      const std::string broken = Broken(form);
      // The message names the check that failed, the input that preceded it, the seed, and the
      // event's index within that seed. Setting TANRELO_MONKEY_SEED to that seed replays the run.
      ASSERT_TRUE(broken.empty()) << broken << " after " << what << " (seed " << seed << ", event " << i << ")";
    }
  }
  // Records the number of events actually run in the test's report.
  RecordProperty("events", std::to_string(done));
  std::printf("monkey: %ld events\n", done);
}

}  // namespace
}  // namespace tanrelo
