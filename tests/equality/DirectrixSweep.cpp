// The equality sweep of the focus-and-directrix exercise: one fixed, seeded
// run through its keypad, its locus test and its picture, written out in
// full. Built natively and to WebAssembly like the two-foci sweep (Sweep.cpp,
// whose plumbing it shares through SweepKit.h), with an output of its own;
// compare.sh compares the two builds' outputs byte for byte.
//
// Sections:
//  - locus: every focus F (−9..9)², every line ℓ (x＝k and y＝k, k −9..9)
//    and every e that can be typed (0.1..9.9), each confirmed through the
//    keypad. F on ℓ is refused (the selection moves to ℓ). For each
//    confirmed F, ℓ and e: a point aimed at the curve or at either edge of
//    the tolerance, and two clicks from a 12 × 12 grid of pixels, at two of
//    three zooms (ViewSpan 4, 20, 36): PF, PD, e·PD and the error as bits,
//    hit or miss, and the strip's text of the result.
//  - pictures: the drawing, pressed by the controls' names as a front end
//    presses them. The worked example (F (0, 2), ℓ y＝−2) with e 1, 0.5 and
//    2 on one picture, clicked along a row and a column at three spans; a
//    sample of random conditions and clicks at random zooms; three full
//    layers of hits zoomed through every position, then a fourth e and a
//    new F. Each picture after a click or a scroll as a 64-bit hash, with
//    every text written on the strip, and the last picture of each exercise
//    in full.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exercise/DirectrixKeypad.h"
#include "exercise/DirectrixLocus.h"
#include "exercise/DirectrixState.h"
#include "exercise/Plane.h"
#include "picture/DirectrixControls.h"
#include "picture/DirectrixDrawing.h"
#include "picture/Picture.h"
#include "tests/equality/SweepKit.h"

namespace tanrelo::directrix {
namespace {

using namespace sweep;

Out& operator<<(Out& out, const TSen& sen) {
  return out << (sen.Kind == kSenX ? 'x' : sen.Kind == kSenY ? 'y' : '?') << sen.K;
}

// The zoom bar's positions of ViewSpan 4, 20 and 36.
constexpr std::int32_t kZooms[] = {100, 51, 0};
constexpr std::int32_t kGridSide = 12;  // the grid of clicks: 12 × 12 pixels, 59 apart from (5, 5)
constexpr std::int32_t kGridPixels = kGridSide * kGridSide;

TRealPoint GridPixel(std::int32_t i) {
  return ZahyoR(static_cast<float>(5 + 59 * (i % kGridSide)), static_cast<float>(5 + 59 * (i / kGridSide)));
}

// The keypad, key by key, as the learner types. Selects a field's selector
// unless it is down already.
void Select(Exercise& e, Sbn b) {
  if (!e.Button(b).Down) e.Click(b);
}
void TypeCoordinate(Exercise& e, Sbn b, int v) {
  Select(e, b);
  e.BtnKesuClick();
  if (v < 0) e.BtnMinusClick();
  e.Digit(std::abs(v));
}
void TypeSen(Exercise& e, std::int32_t kind, int k) {
  Select(e, Sbn::Sen);
  e.BtnKesuClick();
  if (kind == kSenX) {
    e.BtnSenXClick();
  } else {
    e.BtnSenYClick();
  }
  if (k < 0) e.BtnMinusClick();
  e.Digit(std::abs(k));
}
// e in tenths, 1..99, typed in each of the ways it can be: "d" for a whole
// e, "．d" and "０．d" below 1, "d．d" otherwise.
void TypeRisinritu(Exercise& e, int tenths) {
  Select(e, Sbn::Risinritu);
  e.BtnKesuClick();
  if (tenths % 10 == 0) {
    e.Digit(tenths / 10);
    return;
  }
  if (tenths >= 10 || tenths % 2 == 0) e.Digit(tenths / 10);
  e.BtnDotClick();
  e.Digit(tenths % 10);
}

// A point on the ray from F in the unit direction (ux, uy), in double, where
// PF − e·PD reaches delta; false when the ray has no such point.
bool Aim(double fx, double fy, const TSen& sen, double e, double delta, double ux, double uy, double& px,
         double& py) {
  // The signed distance to ℓ along the ray is d0 + t·un.
  const double d0 = sen.Kind == kSenX ? fx - sen.K : fy - sen.K;
  const double un = sen.Kind == kSenX ? ux : uy;
  // t − e·s·(d0 + t·un) = delta on the side s of ℓ, F's side first.
  for (const double s : {d0 < 0 ? -1.0 : 1.0, d0 < 0 ? 1.0 : -1.0}) {
    const double denominator = 1.0 - e * s * un;
    if (denominator == 0.0) continue;
    const double t = (delta + e * s * d0) / denominator;
    if (t > 0.0 && s * (d0 + t * un) >= 0.0) {
      px = fx + t * ux;
      py = fy + t * uy;
      return true;
    }
  }
  return false;
}

void Result(Out& out, const ExerciseState& s) {
  const TLocusResult r = LocusTest(s);
  out << ' ' << s.P << ' ' << r.PF << ' ' << r.PD << ' ' << r.EPD << ' ' << r.Error << ' ' << (r.Hit ? 'H' : 'm')
      << ' ' << r.Text;
  ++counted;
}

void LocusSection(Out& out) {
  out << "== locus\n";
  const float tolerance = kHitTolerance;
  const double offsets[] = {0.0, tolerance, -tolerance, tolerance * 1.0001, -tolerance * 0.9999};
  Exercise e;
  e.Syokika(kZooms[1]);
  std::int32_t n = 0;  // the confirmed conditions so far
  for (int fx = -9; fx <= 9; ++fx) {
    for (int fy = -9; fy <= 9; ++fy) {
      TypeCoordinate(e, Sbn::XZahyo, fx);
      TypeCoordinate(e, Sbn::YZahyo, fy);
      for (const std::int32_t kind : {kSenX, kSenY}) {
        for (int k = -9; k <= 9; ++k) {
          TypeSen(e, kind, k);
          out << "F " << fx << ',' << fy << ' ' << (kind == kSenX ? 'x' : 'y') << k << '\n';
          if ((kind == kSenX ? fx : fy) == k) {
            TypeRisinritu(e, 10);
            const Kettei kettei = e.BtnKetteiClick();
            out << "on the line: " << (kettei == Kettei::Fixed ? "fixed" : "selected") << ' ' << e.State.ActiveField
                << '\n';
            ++counted;
            continue;
          }
          for (int tenths = 1; tenths <= 99; ++tenths) {
            TypeRisinritu(e, tenths);
            const Kettei kettei = e.BtnKetteiClick();
            ExerciseState& s = e.State;
            out << tenths << (kettei == Kettei::Fixed ? 'F' : 's') << s.LayerCount << ' ' << s.F << ' ' << s.Sen;
            if (kettei != Kettei::Fixed) {
              out << '\n';
              ++counted;
              continue;
            }
            // Aimed at the curve, or at an edge of the tolerance.
            const double delta = offsets[Below(5)];
            const double ux = static_cast<double>(Between(-1000, 1000));
            const double uy = static_cast<double>(Between(-1000, 1000)) + 0.5;
            const double norm = std::sqrt(ux * ux + uy * uy);
            double px = 0;
            double py = 0;
            if (Aim(fx, fy, s.Sen, tenths / 10.0, delta, ux / norm, uy / norm, px, py)) {
              s.P.X = Ulps(static_cast<float>(px), Between(-3, 3));
              s.P.Y = Ulps(static_cast<float>(py), Between(-3, 3));
            } else {
              // No such point on this ray: anywhere in and around the area.
              // (Each draw in a statement of its own: two draws in one
              // expression are unsequenced.)
              s.P.X = Scaled(-1800, 1800, 100.0f);
              s.P.Y = Scaled(-1800, 1800, 100.0f);
            }
            Result(out, s);
            // Two clicks of the grid, at two of the three zooms.
            for (std::int32_t c = 0; c < 2; ++c) {
              const std::int32_t zoom = (n + c) % 3;
              s.P = Plane(PositiontoSpan(kZooms[zoom]), kDrawingArea).DottoZahyo(GridPixel((n + 72 * c) % kGridPixels));
              Result(out, s);
            }
            out << '\n';
            ++n;
          }
        }
      }
    }
  }
}

// The drawing of one exercise, its controls pressed by name.
struct Session {
  explicit Session(Out& o) : out(o), strip(o) {}
  Out& out;
  Exercise exercise;
  TPicture picture{660, 660, clWhite};
  Strip strip;
  TDirectrixDrawing drawing{exercise, picture, strip};
  std::int32_t position = 51;  // the zoom bar's

  void Press(std::string_view name) {
    const auto shown = static_cast<std::int32_t>(PressControl(drawing, name, "", position));
    if (name == "BtnKettei" || name == "BtnSai") {
      out << std::string(name) << ' ' << shown << ' ' << exercise.State.ActiveField << '\n';
      After();
    }
  }
  void Digit(int d) {
    const char name[] = {'B', 't', 'n', '0', static_cast<char>('0' + d), '\0'};
    Press(name);
  }
  void Selector(Sbn b, std::string_view name) {
    if (!exercise.Button(b).Down) Press(name);
    Press("BtnKesu");
  }
  void Signed(int v) {
    if (v < 0) Press("BtnMinus");
    Digit(std::abs(v));
  }
  // F (fx, fy), ℓ (x＝k when vertical, else y＝k) and e in tenths, then 決定.
  void Conditions(int fx, int fy, bool vertical, int k, int tenths) {
    Selector(Sbn::XZahyo, "SbnXZahyo");
    Signed(fx);
    Selector(Sbn::YZahyo, "SbnYZahyo");
    Signed(fy);
    Selector(Sbn::Sen, "SbnSen");
    Press(vertical ? "BtnSenX" : "BtnSenY");
    Signed(k);
    Risinritu(tenths);
  }
  // e alone, then 決定: the hits of the earlier e stay.
  void Risinritu(int tenths) {
    Selector(Sbn::Risinritu, "SbnRisinritu");
    if (tenths >= 10) Digit(tenths / 10);
    if (tenths % 10 != 0) {
      Press("BtnDot");
      Digit(tenths % 10);
    }
    Press("BtnKettei");
  }
  void Click(std::int32_t x, std::int32_t y) {
    out << "click " << x << ',' << y << '\n';
    drawing.PaintBox1MouseDown(x, y);
    After();
  }
  void Scroll(std::int32_t to) {
    out << "scroll " << to << '\n';
    position = to;
    drawing.ScrollBar1Scroll(to);
    After();
  }
  void After() {
    const ExerciseState& s = exercise.State;
    out << "  P " << s.P << " span " << s.ViewSpan << " layers";
    for (const ZanzoLayer& layer : ZanzoLayers(s)) out << ' ' << layer.RisinrituTenths << ':' << layer.Slot << ':' << layer.ZanzoCount;
    out << " picture " << Hash(picture) << '\n';
    ++counted;
  }
  void Start(std::int32_t at) {
    position = at;
    Press("BtnSai");
    drawing.PaintBox1Paint();
    After();
  }
};

// Clicks through the area, rows `step` apart, until the newest layer holds
// a full memory of hits.
void FillLayer(Session& session, std::int32_t step) {
  const ExerciseState& s = session.exercise.State;
  auto newest = [&] { return ZanzoLayers(s).back().ZanzoCount; };
  for (std::int32_t y = 0; y < 660 && newest() < kZanzoCapacity; y += step) {
    for (std::int32_t x = 0; x < 660 && newest() < kZanzoCapacity; ++x) {
      const std::int32_t before = newest();
      session.drawing.PaintBox1MouseDown(x, y);
      if (newest() != before) {
        session.out << "hit " << x << ',' << y << '\n';
        session.After();
      }
    }
  }
}

void PictureSection(Out& out) {
  out << "== pictures\n";
  for (const std::int32_t position : kZooms) {
    out << "worked example at position " << position << '\n';
    Session session(out);
    session.Start(position);
    session.Conditions(0, 2, false, -2, 10);
    for (const int tenths : {10, 5, 20}) {
      if (tenths != 10) session.Risinritu(tenths);
      for (std::int32_t x = 0; x < 660; ++x) session.Click(x, 198 + tenths);
      for (std::int32_t y = 0; y < 660; ++y) session.Click(330 + tenths, y);
    }
    Dump(out, session.picture);
  }
  {
    out << "a sample\n";
    Session session(out);
    session.Start(51);
    for (int q = 0; q < 300; ++q) {
      const int fx = Between(-9, 9);
      const int fy = Between(-9, 9);
      const bool vertical = (rng() & 1u) != 0;
      const int k = Between(-9, 9);
      const int tenths = Between(1, 99);
      session.Conditions(fx, fy, vertical, k, tenths);
      for (int c = 0; c < 8; ++c) {
        if (c % 4 == 0) session.Scroll(Between(0, 100));
        const std::int32_t x = Between(0, 659);
        session.Click(x, Between(0, 659));
      }
    }
    Dump(out, session.picture);
  }
  {
    out << "three full layers\n";
    Session session(out);
    session.Start(51);
    session.Conditions(0, 2, false, -2, 10);
    FillLayer(session, 3);
    session.Risinritu(5);
    FillLayer(session, 3);
    session.Risinritu(20);
    FillLayer(session, 3);
    for (std::int32_t position = 0; position <= 100; ++position) session.Scroll(position);
    session.Scroll(51);
    session.Risinritu(15);  // a fourth e: the oldest layer goes
    session.Click(330, 198);
    session.Risinritu(5);  // an e held: its layer starts afresh
    session.Click(330, 198);
    session.Conditions(1, 2, false, -2, 5);  // a new F: every layer goes
    session.Click(330, 198);
    Dump(out, session.picture);
  }
}

void Sections(Out& out) {
  LocusSection(out);
  PictureSection(out);
}

}  // namespace
}  // namespace tanrelo::directrix

int main(int argc, char** argv) { return tanrelo::sweep::Main(argc, argv, 20261213, &tanrelo::directrix::Sections); }
