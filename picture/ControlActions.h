// The actions that a form's press table runs, for the drawing of either
// exercise: a digit key, a key of the keypad's model, a speed button, the
// confirm key, retry and quit. Each runs the model's handler and answers
// what to show again (picture/ControlTable.h). Each form's table
// (picture/Controls.cpp, picture/DirectrixControls.cpp) spells its rows out,
// every one as TControl{"Name", "Handler", action}: the page's build reads
// the names and handlers from that text (web/make/facts.py).
//
// Drawing is the exercise's drawing: Model() gives its keypad, and its
// BtnKetteiClick() confirms and draws what a fixing confirmation draws.
#pragma once

#include <cstdint>

#include "exercise/KeypadRules.h"
#include "picture/ControlTable.h"

namespace tanrelo {

template <class Drawing, int D>
std::uint32_t DigitKey(Drawing& drawing, const TPress&) {
  drawing.Model().Digit(D);
  return kShownEntry;
}

// A key whose handler takes nothing: Handler is a member of the keypad.
template <class Drawing, auto Handler>
std::uint32_t Key(Drawing& drawing, const TPress&) {
  (drawing.Model().*Handler)();
  return kShownEntry;
}

// A key whose caption is data: the handler reads the pressed key's caption.
template <class Drawing, auto Handler>
std::uint32_t CaptionKey(Drawing& drawing, const TPress& press) {
  (drawing.Model().*Handler)(press.Caption);
  return kShownEntry;
}

// A speed button B of the keypad, clicked.
template <class Drawing, auto B>
std::uint32_t Selector(Drawing& drawing, const TPress&) {
  drawing.Model().Click(B);
  return kShownEntry;
}

template <class Drawing>
std::uint32_t KetteiKey(Drawing& drawing, const TPress&) {
  // Fixing the conditions draws a fresh picture and blanks the strip; moving
  // the selection changes the entry alone.
  if (drawing.BtnKetteiClick() == Kettei::Fixed) return kShownEntry | kShownPicture | kShownStrip;
  return kShownEntry;
}

template <class Drawing>
std::uint32_t SaiKey(Drawing& drawing, const TPress& press) {
  drawing.Model().Syokika(press.ScrollPosition);
  return kShownEntry;
}

template <class Drawing>
std::uint32_t SyuryoKey(Drawing&, const TPress&) {
  // No question and nothing to save.
  return kShownQuit;
}

}  // namespace tanrelo
