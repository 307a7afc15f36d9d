// The zoom scroll bar. Every notification carries the new position and
// repaints, as the desktop's: arrows and keys step by one, the trough pages
// by one towards the pointer, the thumb tracks the pointer, and releasing the
// thumb sends the end of scroll at the same position.
//
// The bar is laid out, hit-tested and rounded as the desktop's style does it,
// in the bar's own whole pixels: an arrow button at each end (the control
// table's `arrow` pixels wide), the groove between them, and in it a thumb of
// the style's least length (`thumb`; a page of one in a hundred is shorter
// than that). A drag, a held trough and the wheel then end on the same
// positions as on the desktop.
//
// The arithmetic takes the bar's control (w, minimum, maximum, arrow, thumb,
// singleStep, pageStep) and touches no page, so that it can be tested alone.

const WHEEL_LINES = 3;  // single steps a wheel notch asks for, as the desktop's default

// How far the thumb travels in the groove.
function thumbSpan(bar) { return bar.w - 2 * bar.arrow - bar.thumb; }

// The thumb's left edge in the bar for a position: the nearest pixel, halves up.
export function thumbX(bar, p) {
  const range = bar.maximum - bar.minimum;
  return bar.arrow + Math.floor((2 * (p - bar.minimum) * thumbSpan(bar) + range) / (2 * range));
}

// The position whose thumb starts at pixel x of the bar: the nearest, halves
// up, and the ends beyond the groove.
export function positionAt(bar, x) {
  const range = bar.maximum - bar.minimum;
  const span = thumbSpan(bar);
  const offset = x - bar.arrow;
  if (offset <= 0) return bar.minimum;
  if (offset >= span) return bar.maximum;
  return bar.minimum + Math.floor((2 * offset * range + span) / (2 * span));
}

export function clampPosition(bar, p) {
  return Math.max(bar.minimum, Math.min(bar.maximum, p));
}

// A wheel event's turn in the desktop's units: 120 a notch, positive away
// from the learner (up) or to the left, for each axis.
export function wheelAngle(event) {
  if (typeof event.wheelDeltaY === 'number' && (event.wheelDeltaX || event.wheelDeltaY)) {
    return [event.wheelDeltaX, event.wheelDeltaY];
  }
  const per = event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? 120 : 1.2;  // lines, pages, pixels
  return [-event.deltaX * per, -event.deltaY * per];
}

// The steps a wheel turn of `offset` notches takes, with what is left over
// of earlier turns (`rest`): each notch asks for three single steps, of which
// one page at most is taken, and what a fine wheel or a touchpad turns by
// less than a step is kept until it adds up to one, as on the desktop; a
// turn the other way forgets it. With Control or Shift (`paging`) a notch
// asks for a page. Gives { steps, rest }.
export function wheelSteps(bar, rest, offset, paging) {
  if (paging) {
    return { steps: Math.max(-bar.pageStep, Math.min(bar.pageStep, Math.trunc(offset * bar.pageStep))), rest: 0 };
  }
  let r = rest !== 0 && offset / rest < 0 ? 0 : rest;
  r += WHEEL_LINES * offset * bar.singleStep;
  const steps = Math.max(-bar.pageStep, Math.min(bar.pageStep, Math.trunc(r)));
  return { steps, rest: r - Math.trunc(r) };
}

// The bar's element: the two arrows and the thumb (the style sheet's head
// gives them the table's widths).
export function scrollBarElement(c) {
  const bar = document.createElement('div');
  bar.setAttribute('role', 'scrollbar');
  bar.setAttribute('aria-orientation', 'horizontal');
  bar.setAttribute('aria-valuemin', String(c.minimum));
  bar.setAttribute('aria-valuemax', String(c.maximum));
  bar.tabIndex = 0;
  const left = document.createElement('div');
  left.id = `${c.name}-left`;
  left.className = 'arrow left';
  const right = document.createElement('div');
  right.id = `${c.name}-right`;
  right.className = 'arrow right';
  const thumb = document.createElement('div');
  thumb.id = `${c.name}-thumb`;
  thumb.className = 'thumb';
  bar.append(left, thumb, right);
  return bar;
}

// The working bar: c its control, bar its element; scale() gives CSS px per
// design px where it is shown, scrolled(position) is each notification.
export function createZoomBar(c, bar, { scale, scrolled }) {
  let position = c.value;
  let arrowReach = c.arrow;  // design px from either end that the arrow takes (wider for fingers upright)

  function show() {
    // The parts are placed inside the bar's border.
    bar.querySelector('.thumb').style.left = `${thumbX(c, position) - bar.clientLeft}px`;
    bar.setAttribute('aria-valuenow', String(position));
  }

  // One scroll notification with the new position.
  function scrollTo(p) {
    position = clampPosition(c, p);
    show();
    scrolled(position);
  }

  function wire() {
    // The pending repeat, also marked on the bar (data-repeating) for
    // whoever must know when a held press has done all it will.
    let repeat = null;
    const repeatAfter = (ms, fn) => {
      repeat = fn ? setTimeout(fn, ms) : null;
      bar.toggleAttribute('data-repeating', repeat !== null);
    };
    const stopRepeat = () => {
      clearTimeout(repeat);
      repeatAfter(0, null);
    };
    // The action at once; after half a second again, then every 50 ms, for
    // as long as step() asks for more.
    const autoRepeat = (first, step) => {
      stopRepeat();
      first();
      const again = () => repeatAfter(50, step() ? again : null);
      repeatAfter(500, again);
    };
    // The whole pixel of the bar under the pointer.
    const barX = (event) => Math.floor((event.clientX - bar.getBoundingClientRect().left) / scale());

    const dragThumb = (event, grab) => {
      bar.setPointerCapture(event.pointerId);
      const move = (e) => {
        const p = positionAt(c, barX(e) - grab);
        if (p !== position) scrollTo(p);
      };
      const up = () => {
        bar.removeEventListener('pointermove', move);
        bar.removeEventListener('pointerup', up);
        bar.removeEventListener('pointercancel', up);
        scrollTo(position);  // the end of scroll
      };
      bar.addEventListener('pointermove', move);
      bar.addEventListener('pointerup', up);
      bar.addEventListener('pointercancel', up);
    };

    bar.addEventListener('pointerdown', (event) => {
      // Any button gives the bar the focus; the left one works it, and the
      // middle one as well, except that in the trough it puts the thumb's
      // middle under the pointer and drags it from there.
      bar.focus({ preventScroll: true });
      if (event.button !== 0 && event.button !== 1) return;
      event.preventDefault();
      const x = barX(event);
      const thumb = thumbX(c, position);
      const line = (d) => () => {
        scrollTo(position + d);
        return true;
      };
      if (x < arrowReach) {
        autoRepeat(line(-c.singleStep), line(-c.singleStep));
      } else if (x >= c.w - arrowReach) {
        autoRepeat(line(c.singleStep), line(c.singleStep));
      } else if ((x >= thumb && x < thumb + c.thumb) || event.target.classList.contains('thumb')) {
        dragThumb(event, x - thumb);
      } else if (event.button === 1) {
        const half = Math.floor(c.thumb / 2);
        const p = positionAt(c, x - half);
        if (p !== position) scrollTo(p);
        dragThumb(event, half);
      } else {
        // Pages towards the pointer while the button is held, and stops once
        // the thumb's middle has come within two pages of the pointer, with
        // the thumb's middle on it.
        const towards = x < thumb ? -1 : 1;
        const target = positionAt(c, x - Math.floor((c.thumb - 1) / 2));
        autoRepeat(() => scrollTo(position + towards * c.pageStep), () => {
          const next = clampPosition(c, position + towards * c.pageStep);
          if (next > target - 2 * c.pageStep && next < target + 2 * c.pageStep) {
            scrollTo(target);
            return false;
          }
          scrollTo(next);
          return true;
        });
      }
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) bar.addEventListener(type, stopRepeat);
    bar.addEventListener('keydown', (event) => {
      const steps = {
        ArrowLeft: -c.singleStep, ArrowUp: -c.singleStep, ArrowRight: c.singleStep, ArrowDown: c.singleStep,
        PageUp: -c.pageStep, PageDown: c.pageStep,
      };
      if (event.key in steps) {
        scrollTo(position + steps[event.key]);
      } else if (event.key === 'Home') {
        scrollTo(c.minimum);
      } else if (event.key === 'End') {
        scrollTo(c.maximum);
      } else {
        return;
      }
      event.preventDefault();
    });

    // The wheel steps the bar without taking the focus. Downwards and to the
    // right go towards the maximum.
    let wheelRest = 0;
    bar.addEventListener('wheel', (event) => {
      event.preventDefault();
      const [ax, ay] = wheelAngle(event);
      const horizontal = Math.abs(ax) > Math.abs(ay);
      if (!horizontal && ax !== 0) return;  // a diagonal sweep of a touchpad
      const turn = wheelSteps(c, wheelRest, (horizontal ? ax : ay) / 120, event.ctrlKey || event.shiftKey);
      wheelRest = turn.rest;
      if (turn.steps === 0) return;
      scrollTo(position - turn.steps);
    }, { passive: false });
  }

  return {
    element: bar,
    position: () => position,
    show,
    wire,
    setArrowReach(reach) { arrowReach = reach; },
  };
}
