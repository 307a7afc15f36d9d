// The equality sweep of the two-foci exercise: one fixed, seeded run through
// the exercise model and the picture, written out in full. The same source is
// built natively and to WebAssembly; the two outputs must be equal byte for
// byte (compare.sh). What the sweeps share is in SweepKit.h.
//
// Sections: the extended arithmetic itself on random operands; the plane
// mapping both ways at every span; the locus test over
// cases around the tolerance boundaries; Fixed2 around its rounding halves;
// the keypad over long random key sequences; and whole exercises drawn on
// the picture (the worked example clicked along a row and a column at three
// spans, a difference case, a full memory of hits zoomed through every
// position). Floats are written as their bits; each picture after a click
// as a 64-bit hash of its bytes and colour table, and the last picture of
// each exercise in full.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exercise/Fixed2.h"
#include "exercise/Keypad.h"
#include "exercise/Locus.h"
#include "exercise/Plane.h"
#include "picture/PlaneDrawing.h"
#include "tests/equality/SweepKit.h"

namespace tanrelo {
namespace {

using namespace sweep;

// An extended value exactly, as three floats: the value rounded to a float,
// what remains rounded again, and the rest (64 bits fit in three times 24).
void Exact(Out& out, Extended v) {
  const float a = v.ToFloat();
  if (!std::isfinite(a)) {
    out << a;
    return;
  }
  const Extended r1 = v - a;
  const float b = r1.ToFloat();
  const Extended r2 = r1 - b;
  out << a << ':' << b << ':' << r2.ToFloat();
}

Extended RandomOperand() {
  switch (Below(4)) {
    case 0: return RandomFloat(-40, 40);
    case 1: return Between(-100000, 100000);
    case 2: {  // a 48-bit product of two floats
      const float a = RandomFloat(-10, 10);
      return Extended(a) * RandomFloat(-10, 10);
    }
    default: {  // a quotient, with all 64 bits in play
      const float a = RandomFloat(-10, 10);
      return Extended(a) / Between(3, 999);
    }
  }
}

void ExtendedSection(Out& out, int cases) {
  out << "== extended\n";
  for (int k = 0; k < cases; ++k) {
    const Extended a = RandomOperand();
    const Extended b = RandomOperand();
    Exact(out, a);
    out << ' ';
    Exact(out, b);
    for (const Extended r : {a + b, a - b, a * b, a / b, Sqrt(Fabs(a)), Floor(a), -a}) {
      out << ' ';
      Exact(out, r);
    }
    out << ' ' << (a < b ? '<' : a == b ? '=' : '>') << (SignBit(a) ? '-' : '+') << '\n';
    ++counted;
  }
}

void PlaneSection(Out& out) {
  out << "== plane\n";
  for (std::int32_t position = -3; position <= 103; ++position) {
    out << "span " << position << ' ' << PositiontoSpan(position) << '\n';
    ++counted;
  }
  for (std::int32_t span = 4; span <= 36; ++span) {
    const Plane plane(span, kDrawingArea);
    out << "S " << span << '\n';
    for (std::int32_t v = -2; v <= 662; ++v) {
      const TRealPoint z = plane.DottoZahyo(ZahyoR(static_cast<float>(v), static_cast<float>(v)));
      const TRealPoint d = plane.ZahyotoDot(z);
      out << v << ' ' << z << ' ' << d << ' ' << ZahyoRtoPoint(d) << '\n';
      ++counted;
    }
    for (std::int32_t i = -span; i <= span; ++i) {
      for (std::int32_t j : {-span, span}) {
        const TRealPoint d = plane.ZahyotoDot(ZahyoR(static_cast<float>(i), static_cast<float>(j)));
        out << 'g' << d << ' ' << ZahyoRtoPoint(d) << '\n';
        ++counted;
      }
    }
    for (int k = 0; k < 10000; ++k) {
      TRealPoint p;
      switch (k % 4) {
        case 0:  // anywhere in and around the area, in plane units
          p.X = Scaled(-4000000, 4000000, 100000.0f);
          p.Y = Scaled(-4000000, 4000000, 100000.0f);
          break;
        case 1:  // floats of every size
          p.X = RandomFloat(-30, 30);
          p.Y = RandomFloat(-30, 30);
          break;
        case 2: {  // a pixel and a fraction, and back
          TRealPoint px;
          px.X = Scaled(-700, 1400, 4.0f);
          px.Y = Scaled(-700, 1400, 8.0f);
          p = plane.DottoZahyo(px);
          out << 'b' << px << ' ' << p << '\n';
          break;
        }
        default:  // near the pixel halves, whose rounding decides the pixel
          p.X = Scaled(-80, 80, 4.0f);
          p.X = Ulps(p.X, Between(-2, 2));
          p.Y = Scaled(-80, 80, 3.0f);
          p.Y = Ulps(p.Y, Between(-2, 2));
          break;
      }
      const TRealPoint d = plane.ZahyotoDot(p);
      out << p << ' ' << d << ' ' << ZahyoRtoPoint(d) << '\n';
      ++counted;
    }
  }
  for (int k = 0; k < 20000; ++k) {
    const float half = static_cast<float>(Between(-4000, 4000)) + 0.5f;
    const float f = Ulps(half, Between(-2, 2));
    out << 'r' << f << ' ' << Roundoff(f) << '\n';
    ++counted;
  }
}

// A point P, in double, on the ray from the foci's midpoint in direction
// (ux, uy), where the sum or difference of its distances reaches target.
void Aim(double f1x, double f1y, double f2x, double f2y, bool sum, double target, double ux, double uy,
         double& px, double& py) {
  const double cx = (f1x + f2x) / 2;
  const double cy = (f1y + f2y) / 2;
  auto value = [&](double t) {
    const double x = cx + t * ux;
    const double y = cy + t * uy;
    const double d1 = std::sqrt((x - f1x) * (x - f1x) + (y - f1y) * (y - f1y));
    const double d2 = std::sqrt((x - f2x) * (x - f2x) + (y - f2y) * (y - f2y));
    return sum ? d1 + d2 : std::fabs(d1 - d2);
  };
  double lo = 0;
  double hi = 200;
  for (int i = 0; i < 48; ++i) {
    const double mid = (lo + hi) / 2;
    if (value(mid) < target) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  px = cx + lo * ux;
  py = cy + lo * uy;
}

void LocusSection(Out& out, int cases) {
  out << "== locus\n";
  ExerciseState s;
  for (int k = 0; k < cases; ++k) {
    s.F1.X = Scaled(-9, 9, 1.0f);
    s.F1.Y = Scaled(-9, 9, 1.0f);
    s.F2.X = Scaled(-9, 9, 1.0f);
    s.F2.Y = Scaled(-9, 9, 1.0f);
    s.KyoriMode = k % 50 == 0 ? kKyoriModeNone : Between(kKyoriModeWa, kKyoriModeSa);
    s.KyoriValue = Between(1, 99);
    const bool sum = s.KyoriMode == kKyoriModeWa;
    if (k % 10 == 0) {  // a click: a pixel at some span
      const Plane plane(Between(4, 36), kDrawingArea);
      TRealPoint click;
      click.X = Scaled(0, 659, 1.0f);
      click.Y = Scaled(0, 659, 1.0f);
      s.Zanzo[0] = plane.DottoZahyo(click);
    } else {
      // Aimed at the target, or at the edge of the tolerance either side.
      const double tolerance = HitToleranceHundredths(s.KyoriMode) / 100.0;
      const double offsets[] = {0.0, tolerance, -tolerance, tolerance * 1.0001, -tolerance * 0.9999};
      const double target = s.KyoriValue + offsets[Below(5)];
      double px = 0;
      double py = 0;
      const double ux = static_cast<double>(Between(-1000, 1000));
      const double uy = static_cast<double>(Between(-1000, 1000)) + 0.5;
      const double norm = std::sqrt(ux * ux + uy * uy);
      Aim(s.F1.X, s.F1.Y, s.F2.X, s.F2.Y, sum, target, ux / norm, uy / norm, px, py);
      s.Zanzo[0].X = Ulps(static_cast<float>(px), Between(-3, 3));
      s.Zanzo[0].Y = Ulps(static_cast<float>(py), Between(-3, 3));
    }
    const TLocusResult r = LocusTest(s);
    out << s.F1 << ' ' << s.F2 << ' ' << s.Zanzo[0] << ' ' << s.KyoriMode << ' ' << s.KyoriValue << ' ' << r.Value
        << ' ' << r.Error << ' ' << (r.Hit ? 'H' : 'm') << ' ' << r.Text << '\n';
    ++counted;
  }
}

// Distances whose exact value lies a hair beside a float's rounding half: a
// difference of coordinates that is itself a half between two floats, with
// a tiny difference in the other coordinate. A 64-bit intermediate drops the
// tiny square and rounds the half to even; a wider one keeps it and rounds
// up.
void KyoriSection(Out& out, int cases) {
  out << "== kyori\n";
  for (int k = 0; k < cases; ++k) {
    const std::int32_t f = Between(1, 9);
    // A point whose x lies between 0.5 and 1 on a grid of 2^-21 with an odd
    // numerator: f + x is a half between two floats (they lie 2^-20 apart
    // from 8 up, and 2^-21 apart from 4 up).
    const auto odd = static_cast<float>(2 * Between(1 << 18, (1 << 19) - 1) + 1);
    const float x = odd / 2097152.0f;
    const std::int32_t shift = Between(28, 44);
    const float tiny = std::ldexp(Scaled(1 << 20, (1 << 21) - 1, 1.0f), -shift - 20);
    const bool flip = (rng() & 1u) != 0;
    ExerciseState s;
    s.F1 = flip ? ZahyoR(0.0f, static_cast<float>(-f)) : ZahyoR(static_cast<float>(-f), 0.0f);
    s.F2 = ZahyoR(static_cast<float>(f), 0.0f);
    s.Zanzo[0] = flip ? ZahyoR(tiny, x) : ZahyoR(x, tiny);
    s.KyoriMode = Between(kKyoriModeWa, kKyoriModeSa);
    s.KyoriValue = Between(1, 20);
    const TLocusResult r = LocusTest(s);
    out << s.F1 << ' ' << s.Zanzo[0] << ' ' << Kyori(s.F1, s.Zanzo[0]) << ' ' << Kyori(s.Zanzo[0], s.F1) << ' '
        << r.Value << ' ' << r.Error << ' ' << (r.Hit ? 'H' : 'm') << ' ' << r.Text << '\n';
    ++counted;
  }
}

void Fixed2Section(Out& out, int cases) {
  out << "== fixed2\n";
  for (int k = 0; k < cases; ++k) {
    float f = 0;
    switch (k % 4) {
      case 0:
      case 1: {  // the halves of the second decimal, and their neighbours
        const double half = (static_cast<double>(Below(10000000)) + 0.5) / 100.0;
        f = Ulps(static_cast<float>(half), Between(-2, 2));
        break;
      }
      case 2:
        f = RandomFloat(-12, 24);
        break;
      default:
        f = FromBits(static_cast<std::uint32_t>(rng()));  // anything, NaN and infinities too
        break;
    }
    if (rng() & 1u) f = -f;
    out << f << ' ' << Fixed2(f) << '\n';
    ++counted;
  }
}

void Entry(Out& out, const Exercise& e) {
  const ExerciseState& s = e.State;
  out << s.ActiveField << ' ' << s.F1XState << s.F1YState << s.F2XState << s.F2YState << ' ' << s.KyoriState << ' '
      << s.KyoriMode << ' ' << s.KyoriValue << ' ' << s.F1XValue << ',' << s.F1YValue << ',' << s.F2XValue << ','
      << s.F2YValue << ' ' << s.SignText << '|' << s.KyoriCaption << '|' << s.F1 << ' ' << s.F2 << ' '
      << s.ZanzoCount << ' ' << s.ViewSpan;
  for (std::int32_t field = kFieldX1Zahyo; field <= kFieldKyori; ++field) out << '|' << e.Label(field);
  out << '|';
  for (Sbn b : kSpeedButtons) {
    const SpeedButtonModel& m = e.Button(b);
    out << (m.Down ? 'D' : 'u') << (m.FontColor == clRed ? 'r' : 'm');
  }
  out << '\n';
}

void KeypadSection(Out& out, int sequences, int keys) {
  out << "== keypad\n";
  for (int q = 0; q < sequences; ++q) {
    Exercise e;
    e.Syokika(Between(0, 100));
    for (int k = 0; k < keys; ++k) {
      const auto key = static_cast<int>(Below(24));
      out << key << ' ';
      if (key < 10) {
        e.Digit(key);
      } else if (key < 17) {
        e.Click(kSpeedButtons[static_cast<std::size_t>(key - 10)]);
      } else {
        switch (key) {
          case 17: e.BtnMinusClick(); break;
          case 18: e.BtnKesuClick(); break;
          case 19: out << (e.BtnKetteiClick() == Kettei::Fixed ? "F " : "s "); break;
          case 20: e.BtnKyoriWaClick(kWaCaption); break;
          case 21: e.BtnKyoriSaClick(kSaCaption); break;
          case 22: e.Syokika(Between(0, 100)); break;
          default:
            e.State.PointSet = 1;
            ZanzoKioku(e.State);
            break;
        }
      }
      Entry(out, e);
      ++counted;
    }
  }
}

struct Session {
  explicit Session(Out& o) : out(o), strip(o) {}
  Out& out;
  Exercise exercise;
  TPicture picture{660, 660, clWhite};
  Strip strip;
  TPlaneDrawing drawing{exercise, picture, strip};

  void Keys(std::initializer_list<void (Exercise::*)()> keys) {
    for (auto key : keys) (exercise.*key)();
  }
  void Click(std::int32_t x, std::int32_t y) {
    out << "click " << x << ',' << y << '\n';
    drawing.PaintBox1MouseDown(x, y);
    After();
  }
  void Scroll(std::int32_t position) {
    out << "scroll " << position << '\n';
    drawing.ScrollBar1Scroll(position);
    After();
  }
  void After() {
    const ExerciseState& s = exercise.State;
    out << "  P " << s.Zanzo[0] << " hits " << s.ZanzoCount << " span " << s.ViewSpan << " picture " << Hash(picture)
        << '\n';
    ++counted;
  }
};

// F1 (x1, y1), F2 (x2, y2) (each -9..9) and the target, through the keys.
void Enter(Session& session, int x1, int y1, int x2, int y2, bool sum, int target) {
  Exercise& e = session.exercise;
  const Sbn selectors[] = {Sbn::X1Zahyo, Sbn::Y1Zahyo, Sbn::X2Zahyo, Sbn::Y2Zahyo};
  const int values[] = {x1, y1, x2, y2};
  for (int i = 0; i < 4; ++i) {
    if (!e.Button(selectors[i]).Down) e.Click(selectors[i]);
    if (values[i] < 0) e.BtnMinusClick();
    e.Digit(values[i] < 0 ? -values[i] : values[i]);
  }
  e.Click(Sbn::Kyori);
  if (sum) {
    e.BtnKyoriWaClick(kWaCaption);
  } else {
    e.BtnKyoriSaClick(kSaCaption);
  }
  if (target >= 10) e.Digit(target / 10);
  e.Digit(target % 10);
  session.out << "kettei " << (session.drawing.BtnKetteiClick() == Kettei::Fixed ? "fixed" : "selected") << '\n';
  session.After();
}

void PictureSection(Out& out) {
  out << "== pictures\n";
  for (std::int32_t position : {100, 51, 0}) {  // ViewSpan 4, 20, 36
    out << "worked example at position " << position << '\n';
    Session session(out);
    session.exercise.Syokika(position);
    session.drawing.PaintBox1Paint();
    session.After();
    Enter(session, -3, 0, 3, 0, true, 10);
    for (std::int32_t x = 0; x < 660; ++x) session.Click(x, 198);
    for (std::int32_t y = 0; y < 660; ++y) session.Click(330, y);
    Dump(out, session.picture);
  }
  {
    out << "difference\n";
    Session session(out);
    session.exercise.Syokika(51);
    Enter(session, -4, 1, 5, -2, false, 3);
    for (std::int32_t x = 0; x < 660; x += 1) session.Click(x, 250);
    for (std::int32_t y = 0; y < 660; y += 1) session.Click(400, y);
    for (std::int32_t position = 0; position <= 100; position += 5) session.Scroll(position);
    Dump(out, session.picture);
  }
  {
    out << "a full memory\n";
    Session session(out);
    session.exercise.Syokika(51);
    Enter(session, -3, 0, 3, 0, true, 10);
    // Hits found by clicking through the area, until a hundred are held.
    for (std::int32_t y = 0; y < 660 && session.exercise.State.ZanzoCount < kZanzoCapacity; y += 3) {
      for (std::int32_t x = 0; x < 660 && session.exercise.State.ZanzoCount < kZanzoCapacity; ++x) {
        const std::int32_t before = session.exercise.State.ZanzoCount;
        session.drawing.PaintBox1MouseDown(x, y);
        if (session.exercise.State.ZanzoCount != before) {
          out << "hit " << x << ',' << y << '\n';
          session.After();
        }
      }
    }
    for (std::int32_t position = 0; position <= 100; ++position) session.Scroll(position);
    session.Click(330, 198);
    Dump(out, session.picture);
  }
}

void Sections(Out& out) {
  ExtendedSection(out, 200000);
  PlaneSection(out);
  LocusSection(out, 1000000);
  KyoriSection(out, 100000);
  Fixed2Section(out, 1000000);
  KeypadSection(out, 200, 2500);
  PictureSection(out);
}

}  // namespace
}  // namespace tanrelo

int main(int argc, char** argv) { return tanrelo::sweep::Main(argc, argv, 20261212, &tanrelo::Sections); }
