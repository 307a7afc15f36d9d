// Tanrelo's web page: the window built from its design (controls.js), every
// key, click and zoom handed to the exercise compiled to WebAssembly, and
// what that shows — the entry view, the text strip and the drawing area's
// picture — put on the page. The page keeps no state of the exercise itself.
'use strict';

(() => {
  // The folder opened from disk: the browser refuses it the module and the
  // fonts, so the page says where to go instead (tanrelo.html, the page in
  // one file, opens from disk).
  const oneFile = 'oneFile' in document.documentElement.dataset;
  if (window.location.protocol === 'file:' && !oneFile) {
    document.getElementById('FromDisk').hidden = false;
    return;
  }
  const design = window.TanreloDesign;

  // The program's named colours, the faces that stand in for the design's,
  // the accessible names, the selectors and entry labels in the model's
  // order, and the strip's boxes (point, result, whole strip) and text
  // height: all come with the design (controls.js, made from the program's
  // sources).
  const {
    colors: COLORS, faces: FACES, names: NAMES, speedButtons: SPEED_BUTTONS, entryLabels: ENTRY_LABELS,
    stripBoxes: STRIP_BOXES, stripFontPx: STRIP_FONT_PX,
  } = design || {};

  let wasm = null;   // the exercise's C interface
  let scale = 1;     // CSS pixels per design pixel
  let frames = 0;
  const byName = {};

  function cssFont(font) {
    const face = FACES[font.family] || 'TanreloPGothic';
    return `${font.italic ? 'italic ' : ''}${font.bold ? 'bold ' : ''}${font.px}px "${face}", sans-serif`;
  }

  function colorOf(name, parent) {
    if (name === 'parent') return parent ? getComputedStyle(parent).backgroundColor : COLORS.clMoneyGreen;
    return COLORS[name] || COLORS.clWindowText;
  }

  // ---- the form, from its design ----

  function build(c, parentElement) {
    let el;
    switch (c.kind) {
      case 'paint':
        el = document.createElement('canvas');
        el.width = c.w;
        el.height = c.h;
        break;
      case 'scroll':
        el = buildScrollBar(c);
        break;
      case 'button':
      case 'speed':
        el = document.createElement('button');
        el.type = 'button';
        el.textContent = c.text;
        if (c.kind === 'speed') el.setAttribute('aria-pressed', 'false');
        break;
      case 'group': {
        el = document.createElement('div');
        el.setAttribute('role', 'group');
        const title = document.createElement('span');
        title.className = 'title';
        title.textContent = c.text;
        title.id = `${c.name}-title`;
        el.setAttribute('aria-labelledby', title.id);
        el.append(title);
        break;
      }
      default:
        el = document.createElement('div');
        el.textContent = c.text;
    }
    el.id = c.name;
    el.classList.add(c.kind);
    const s = el.style;
    s.left = `${c.x}px`;
    s.top = `${c.y}px`;
    if (!c.autoSize) {
      s.width = `${c.w}px`;
      s.height = `${c.h}px`;
    }
    s.font = cssFont(c.font);
    s.color = colorOf(c.color);
    if (c.back) s.backgroundColor = colorOf(c.back, parentElement);
    if (c.align === 'Qt::AlignCenter') el.classList.add('centred');
    if (!c.focus && (c.kind === 'button' || c.kind === 'speed')) {
      // Out of the tab order, and a click leaves the focus where it was.
      el.tabIndex = -1;
      el.addEventListener('mousedown', (event) => event.preventDefault());
    }
    if (ENTRY_LABELS.includes(c.name)) {
      // An entry label reads as a read-only field named after its condition,
      // whose value is what was typed.
      el.setAttribute('role', 'textbox');
      el.setAttribute('aria-readonly', 'true');
    }
    if (c.kind === 'paint') el.setAttribute('role', 'img');
    if (NAMES[c.name]) el.setAttribute('aria-label', NAMES[c.name]);
    byName[c.name] = { design: c, element: el };
    parentElement.append(el);
    for (const child of c.children || []) build(child, el);
    return el;
  }

  // CSS px per design px where the element is shown.
  function cssScaleOf(el) {
    for (let e = el; e; e = e.parentElement) {
      if (blockScale.has(e)) return blockScale.get(e);
    }
    return scale;
  }

  // Spaces the letters of a bracket row so that its text spans the designed
  // width in the installed face, as the desktop does.
  function fitWidths() {
    // All the writes, then all the reads, then all the writes: the page is
    // laid out once, not once per control.
    const fitted = Object.values(byName).filter(({ design: c }) => c.fitWidth && c.text);
    for (const { element: el } of fitted) el.style.letterSpacing = '0px';
    const naturals = fitted.map(({ element: el }) => el.getBoundingClientRect().width / cssScaleOf(el));
    fitted.forEach(({ design: c, element: el }, i) => {
      el.style.letterSpacing = `${(c.fitWidth - naturals[i]) / [...c.text].length}px`;
    });
  }

  // ---- the zoom scroll bar ----
  // Every notification carries the new position and repaints, as the
  // desktop's: arrows and keys step by one, the trough pages by one towards
  // the pointer, the thumb tracks the pointer, and releasing the thumb sends
  // the end of scroll at the same position.
  //
  // The bar is laid out, hit-tested and rounded as the desktop's style does
  // it, in the bar's own whole pixels: an arrow button 14 pixels wide at each
  // end, the groove between them, and in it a thumb of the style's least
  // length, 26 pixels (a page of one in a hundred is shorter than that). A
  // drag, a held trough and the wheel then end on the same positions as on
  // the desktop.

  const ARROW = 14;
  const THUMB = 26;
  const WHEEL_LINES = 3;  // single steps a wheel notch asks for, as the desktop's default
  let position = 51;
  let arrowReach = ARROW;  // design px from either end that the arrow takes (wider for fingers upright)

  function buildScrollBar(c) {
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
    position = c.value;
    return bar;
  }

  function scrollDesign() { return byName.ScrollBar1.design; }

  // How far the thumb travels in the groove.
  function thumbSpan() { return scrollDesign().w - 2 * ARROW - THUMB; }

  // The thumb's left edge in the bar for a position: the nearest pixel,
  // halves up.
  function thumbX(p) {
    const c = scrollDesign();
    const range = c.maximum - c.minimum;
    return ARROW + Math.floor((2 * (p - c.minimum) * thumbSpan() + range) / (2 * range));
  }

  // The position whose thumb starts at pixel x of the bar: the nearest,
  // halves up, and the ends beyond the groove.
  function positionAt(x) {
    const c = scrollDesign();
    const range = c.maximum - c.minimum;
    const span = thumbSpan();
    const offset = x - ARROW;
    if (offset <= 0) return c.minimum;
    if (offset >= span) return c.maximum;
    return c.minimum + Math.floor((2 * offset * range + span) / (2 * span));
  }

  function showScrollBar() {
    const { element: bar } = byName.ScrollBar1;
    // The parts are placed inside the bar's border.
    bar.querySelector('.thumb').style.left = `${thumbX(position) - bar.clientLeft}px`;
    bar.setAttribute('aria-valuenow', String(position));
  }

  function clampPosition(p) {
    const c = scrollDesign();
    return Math.max(c.minimum, Math.min(c.maximum, p));
  }

  // One scroll notification with the new position.
  function scrollTo(p) {
    position = clampPosition(p);
    showScrollBar();
    wasm._tw_scroll(position);
    frame(true);
  }

  // A wheel event's turn in the desktop's units: 120 a notch, positive away
  // from the learner (up) or to the left, for each axis.
  function wheelAngle(event) {
    if (typeof event.wheelDeltaY === 'number' && (event.wheelDeltaX || event.wheelDeltaY)) {
      return [event.wheelDeltaX, event.wheelDeltaY];
    }
    const per = event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? 120 : 1.2;  // lines, pages, pixels
    return [-event.deltaX * per, -event.deltaY * per];
  }

  function wireScrollBar() {
    const { design: c, element: bar } = byName.ScrollBar1;
    let repeat = null;
    const stopRepeat = () => {
      clearTimeout(repeat);
      repeat = null;
    };
    // The action at once; after half a second again, then every 50 ms, for
    // as long as step() asks for more.
    const autoRepeat = (first, step) => {
      stopRepeat();
      first();
      const again = () => {
        repeat = step() ? setTimeout(again, 50) : null;
      };
      repeat = setTimeout(again, 500);
    };
    // The whole pixel of the bar under the pointer.
    const barX = (event) => Math.floor((event.clientX - bar.getBoundingClientRect().left) / scale);

    const dragThumb = (event, grab) => {
      bar.setPointerCapture(event.pointerId);
      const move = (e) => {
        const p = positionAt(barX(e) - grab);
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
      const thumb = thumbX(position);
      const line = (d) => () => {
        scrollTo(position + d);
        return true;
      };
      if (x < arrowReach) {
        autoRepeat(line(-c.singleStep), line(-c.singleStep));
      } else if (x >= c.w - arrowReach) {
        autoRepeat(line(c.singleStep), line(c.singleStep));
      } else if ((x >= thumb && x < thumb + THUMB) || event.target.classList.contains('thumb')) {
        dragThumb(event, x - thumb);
      } else if (event.button === 1) {
        const half = Math.floor(THUMB / 2);
        const p = positionAt(x - half);
        if (p !== position) scrollTo(p);
        dragThumb(event, half);
      } else {
        // Pages towards the pointer while the button is held, and stops once
        // the thumb's middle has come within two pages of the pointer, with
        // the thumb's middle on it.
        const towards = x < thumb ? -1 : 1;
        const target = positionAt(x - Math.floor((THUMB - 1) / 2));
        autoRepeat(() => scrollTo(position + towards * c.pageStep), () => {
          const next = clampPosition(position + towards * c.pageStep);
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

    // The wheel steps the bar without taking the focus: each notch asks for
    // three single steps, of which one page at most is taken (one step here),
    // and what a fine wheel or a touchpad turns by less than a step is kept
    // until it adds up to one, as on the desktop. Control or Shift ask for a
    // page a notch. Downwards and to the right go towards the maximum.
    let wheelRest = 0;
    bar.addEventListener('wheel', (event) => {
      event.preventDefault();
      const [ax, ay] = wheelAngle(event);
      const horizontal = Math.abs(ax) > Math.abs(ay);
      if (!horizontal && ax !== 0) return;  // a diagonal sweep of a touchpad
      const offset = (horizontal ? ax : ay) / 120;
      let steps;
      if (event.ctrlKey || event.shiftKey) {
        steps = Math.max(-c.pageStep, Math.min(c.pageStep, Math.trunc(offset * c.pageStep)));
        wheelRest = 0;
      } else {
        if (wheelRest !== 0 && offset / wheelRest < 0) wheelRest = 0;
        wheelRest += WHEEL_LINES * offset * c.singleStep;
        steps = Math.max(-c.pageStep, Math.min(c.pageStep, Math.trunc(wheelRest)));
        wheelRest -= Math.trunc(wheelRest);
      }
      if (steps === 0) return;
      scrollTo(position - steps);
    }, { passive: false });
  }

  // ---- what the exercise shows ----

  const stripCanvas = () => document.getElementById('TextStrip');
  const stripTexts = { point: '', result: '' };

  function hex(rgb) { return `#${(rgb >>> 0).toString(16).padStart(6, '0')}`; }

  function showEntry() {
    for (let field = 1; field <= 5; ++field) {
      const el = byName[ENTRY_LABELS[field - 1]].element;
      const text = wasm.UTF8ToString(wasm._tw_label(field));
      if (el.textContent !== text) el.textContent = text;
    }
    SPEED_BUTTONS.forEach((name, i) => {
      const b = wasm._tw_button(i);
      const el = byName[name].element;
      el.setAttribute('aria-pressed', b & 1 ? 'true' : 'false');
      el.style.color = hex(b >>> 8);
    });
  }

  // The strip's writes since the last frame, in order: each fills its box
  // with the window's colour and writes its text, cut at the box.
  function showStrip() {
    const n = wasm._tw_strip_count();
    if (n === 0) return;
    const g = stripCanvas().getContext('2d');
    for (let i = 0; i < n; ++i) {
      const box = wasm._tw_strip_box(i);
      const [l, t, r, b] = STRIP_BOXES[box];
      const text = wasm.UTF8ToString(wasm._tw_strip_text(i));
      g.save();
      g.beginPath();
      g.rect(l, t, r - l, b - t);
      g.clip();
      g.fillStyle = COLORS.clMoneyGreen;
      g.fillRect(l, t, r - l, b - t);
      g.fillStyle = hex(wasm._tw_strip_color(i));
      g.font = `${STRIP_FONT_PX}px "TanreloPGothic", sans-serif`;
      g.textBaseline = 'top';
      g.fillText(text, l, t);
      g.restore();
      if (box === 0) stripTexts.point = text;
      if (box === 1) stripTexts.result = text;
      if (box === 2) stripTexts.point = stripTexts.result = '';
    }
    wasm._tw_strip_taken();
    const point = document.getElementById('StripPoint');
    const result = document.getElementById('StripResult');
    if (point.textContent !== stripTexts.point) point.textContent = stripTexts.point;
    if (result.textContent !== stripTexts.result) result.textContent = stripTexts.result;
  }

  // The drawing area shows the picture's pixels, one design pixel to one
  // canvas pixel; the module turns its bytes into the canvas's colours.
  function showPicture() {
    const w = wasm._tw_width();
    const h = wasm._tw_height();
    const g = byName.PaintBox1.element.getContext('2d');
    const rgba = new Uint8ClampedArray(wasm.HEAPU8.buffer, wasm._tw_rgba(), w * h * 4);
    g.putImageData(new ImageData(rgba, w, h), 0, 0);
  }

  function frame(picture) {
    if (picture) showPicture();
    showStrip();
    showEntry();
    document.documentElement.dataset.frame = String(++frames);
  }

  // ---- input ----

  function wireControls() {
    for (const { design: c, element: el } of Object.values(byName)) {
      if (c.kind !== 'button' && c.kind !== 'speed') continue;
      el.addEventListener('click', () => {
        if (c.slot === 'BtnSyuryoClick') {
          quit();
          return;
        }
        // The sum and difference keys' captions are data: they are read
        // from the keys as shown.
        if (wasm.ccall('tw_click', 'number', ['string', 'string', 'number'], [c.name, el.textContent, position])) {
          frame(c.name === 'BtnKettei');
        }
      });
    }
    const area = byName.PaintBox1.element;
    area.addEventListener('pointerdown', (event) => {
      // Every button and every tap places P at the design pixel under it.
      const r = area.getBoundingClientRect();
      const x = Math.floor((event.clientX - r.left) / scale);
      const y = Math.floor((event.clientY - r.top) / scale);
      // At most scales the area's edges fall between whole pixels, which is
      // all the browser hit-tests: a press just outside can still come here,
      // and maps to -1 or 660. It is no press on the area.
      if (x < 0 || y < 0 || x >= area.width || y >= area.height) return;
      event.preventDefault();
      wasm._tw_mouse_down(x, y);
      frame(true);
    });
    // The form shows no menu of the browser's, on a right click or a long
    // press: it has no text to copy and no link, and the browser's menu
    // would be the one text in another language.
    document.getElementById('Form').addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // ---- the focus and the keys ----
  // As on the desktop: the zoom bar and the push buttons take the focus, in
  // the design's tab order, and a press on any of them, with any button,
  // gives it to it; a press on anything else leaves the focus where it was.
  // An arrow key on a push button moves the focus on (Right, Down) or back
  // (Left, Up) in the tab order, round the form. A push button clicks once
  // however long Enter or Space is held. In an installed app's window, Tab
  // goes round the form as in the desktop's window; in a browser's tab, Tab
  // past the last control goes on to the browser's own controls, as it does
  // on every page, so that the keyboard always reaches the address bar and
  // the other tabs.

  function installedWindow() {
    return window.matchMedia('(display-mode: standalone)').matches || window.matchMedia('(display-mode: minimal-ui)').matches;
  }

  function wireFocus() {
    const order = Object.values(byName).filter(({ design: c }) => c.focus)
      .sort((a, b) => a.design.tab - b.design.tab).map(({ element }) => element);
    const controlOf = (target) => order.find((el) => el.contains(target));

    // The wider areas around the small controls are for fingers. A mouse,
    // as on the desktop, works a control only inside its drawn box: a press
    // beside it is a press on the form, which neither clicks it nor moves
    // the focus.
    const form = document.getElementById('Form');
    let besideControl = false;
    const outsideOwnBox = (event) => {
      const control = event.target instanceof Element ? event.target.closest('button, [role="scrollbar"]') : null;
      if (!control || !form.contains(control)) return false;
      const r = control.getBoundingClientRect();
      return event.clientX < r.left || event.clientX >= r.right || event.clientY < r.top || event.clientY >= r.bottom;
    };
    const swallow = (event) => {
      event.preventDefault();
      event.stopImmediatePropagation();
    };
    document.addEventListener('pointerdown', (event) => {
      besideControl = event.pointerType === 'mouse' && outsideOwnBox(event);
      if (besideControl) swallow(event);
    }, true);
    for (const type of ['mousedown', 'pointerup', 'mouseup']) {
      document.addEventListener(type, (event) => { if (besideControl) swallow(event); }, true);
    }
    document.addEventListener('click', (event) => {
      if (!besideControl) return;
      besideControl = false;
      swallow(event);
    }, true);

    document.addEventListener('mousedown', (event) => {
      const control = controlOf(event.target);
      if (control) {
        // Not every browser focuses a button that is clicked.
        control.focus({ preventScroll: true });
      } else if (!event.target.closest('#Failed, #Ended')) {
        event.preventDefault();
      }
    });

    const ARROWS = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };
    document.addEventListener('keydown', (event) => {
      const at = order.indexOf(document.activeElement);
      if (at < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
      const button = order[at].tagName === 'BUTTON';
      let to = null;
      if (button && event.repeat && (event.key === 'Enter' || event.key === ' ')) {
        event.preventDefault();  // the keyboard's auto-repeat
        return;
      }
      if (button && event.key in ARROWS) {
        to = (at + ARROWS[event.key] + order.length) % order.length;
      } else if (event.key === 'Tab' && installedWindow()) {
        if (!event.shiftKey && at === order.length - 1) to = 0;
        if (event.shiftKey && at === 0) to = order.length - 1;
      }
      if (to === null) return;
      event.preventDefault();
      order[to].focus({ preventScroll: true });
    });
  }

  // 終わる: an installed app's window closes; a tab, which a page may not
  // close, shows that the exercise has ended and offers a fresh one.
  function quit() {
    if (installedWindow()) window.close();
    const ended = document.getElementById('Ended');
    ended.hidden = false;
    document.getElementById('Form').inert = true;
    document.getElementById('Restart').focus({ preventScroll: true });
  }

  // ---- fitting the screen ----
  // A landscape screen shows the form as designed, scaled as a whole. A
  // screen taller than wide stacks it: the text strip, the drawing area and
  // the zoom bar across the top; the conditions, the keypad, 再試行 and 終わる
  // below, each block scaled on its own so that a finger hits every key.
  // `scale` is always the drawing area's, which the zoom bar shares. Only
  // places and scales change: the controls, their state and the focus stay.

  const TAP = { landscape: 24, upright: 44 };  // CSS px a tap target spans at least
  const GAP = 8;                                // CSS px between the upright blocks
  const BAR_HIGH = 28;                          // the zoom bar's height upright, CSS px
  const blockScale = new Map();                 // top-level element -> its CSS px per design px

  // A selector answers over its share of the space around it: halfway to
  // the next control of its group in each direction, at most HIT_REACH design
  // pixels, so that the small ones can be hit with a finger. The captions
  // and entry labels under them let the tap through.
  const HIT_REACH = 20;
  function reachHitAreas() {
    const groups = new Map();
    for (const { design: c, element: el } of Object.values(byName)) {
      if (c.kind !== 'speed' && c.kind !== 'button') continue;
      const parent = el.parentElement;
      if (!groups.has(parent)) groups.set(parent, []);
      groups.get(parent).push(c);
    }
    for (const [parent, controls] of groups) {
      const pw = parent.offsetWidth;
      const ph = parent.offsetHeight;
      for (const c of controls) {
        if (c.kind !== 'speed') continue;
        const grow = {
          left: Math.min(HIT_REACH, c.x), top: Math.min(HIT_REACH, c.y),
          right: Math.min(HIT_REACH, pw - c.x - c.w), bottom: Math.min(HIT_REACH, ph - c.y - c.h),
        };
        for (const o of controls) {
          if (o === c) continue;
          const acrossY = o.y < c.y + c.h && o.y + o.h > c.y;
          const acrossX = o.x < c.x + c.w && o.x + o.w > c.x;
          if (acrossY && o.x >= c.x + c.w) grow.right = Math.min(grow.right, (o.x - c.x - c.w) / 2);
          if (acrossY && o.x + o.w <= c.x) grow.left = Math.min(grow.left, (c.x - o.x - o.w) / 2);
          if (acrossX && o.y >= c.y + c.h) grow.bottom = Math.min(grow.bottom, (o.y - c.y - c.h) / 2);
          if (acrossX && o.y + o.h <= c.y) grow.top = Math.min(grow.top, (c.y - o.y - o.h) / 2);
        }
        // Measured from inside the border, as an absolute child is.
        const border = byName[c.name].element.clientLeft;
        const inset = ['top', 'right', 'bottom', 'left'].map((side) => `${-Math.max(0, grow[side]) - border}px`);
        byName[c.name].element.style.setProperty('--hit-inset', inset.join(' '));
      }
    }
  }

  // The zoom bar's arrows and thumb answer a finger across at least `tap`
  // CSS px: the bar's hit area reaches up and down into the space given,
  // and outwards past its ends, which the arrows take; the thumb's reaches
  // sideways.
  // Upright, where the bar may end too near the screen's edges, an arrow
  // also takes the trough beside it up to a tap's width from the edge; a
  // press there steps the same way as one on the trough would.
  function reachScrollBar(k, tap, upDesign, downDesign, edgeRoom = Infinity) {
    const bar = byName.ScrollBar1.element;
    const across = (tap + 1) / k;  // in design px, with a pixel to spare
    arrowReach = Math.max(ARROW, Math.min(across, across - edgeRoom / k));
    bar.dataset.arrowReach = String(arrowReach);
    bar.style.setProperty('--hit-up', `${upDesign}px`);
    bar.style.setProperty('--hit-down', `${downDesign}px`);
    bar.style.setProperty('--hit-out', `${Math.max(0, across - ARROW)}px`);
    bar.style.setProperty('--hit-thumb', `${Math.max(0, across - THUMB)}px`);
  }

  function place(el, x, y, k) {
    el.style.left = `${x}px`;
    el.style.top = `${y}px`;
    el.style.transform = k === 1 ? '' : `scale(${k})`;
    blockScale.set(el, k);
  }

  // The keys sit one design pixel over each other: a key is hit across its
  // pitch, one pixel less than its size.
  function keyPitch() {
    return Math.min(...Object.values(byName).filter(({ design: c }) => c.kind === 'button' && c.w === c.h)
      .map(({ design: c }) => c.w - 1));
  }

  function fitLandscape(form, stage) {
    const w = form.offsetWidth;
    const h = form.offsetHeight;
    const area = byName.PaintBox1.design;
    const bar = byName.ScrollBar1.design;
    // Below the drawing area, the zoom bar's strip; where it is shorter than
    // a tap, a band under the form makes up the rest.
    const zone = h - area.y - area.h;
    scale = Math.min(window.innerWidth / w, window.innerHeight / h);
    const least = TAP.landscape + 1;  // a pixel to spare
    if (zone * scale < least) scale = Math.min(scale, (window.innerHeight - least) / (h - zone));
    // On a screen too low for the keys to be hit across a tap, the form
    // keeps that size and the page scrolls down the few pixels it needs.
    scale = Math.max(scale, Math.min(window.innerWidth / w, least / keyPitch()));
    const band = Math.max(0, least - zone * scale);
    form.style.transform = `scale(${scale})`;
    stage.style.width = `${Math.ceil(w * scale)}px`;
    stage.style.height = `${Math.ceil(h * scale + band)}px`;
    reachScrollBar(scale, TAP.landscape, bar.y - area.y - area.h, h - bar.y - bar.h + band / scale);
    for (const el of form.children) blockScale.set(el, scale);
  }

  function fitUpright(form, stage) {
    const root = document.documentElement;
    const W = root.clientWidth;
    const H = window.innerHeight;
    const d = (name) => byName[name].design;
    const area = d('PaintBox1');
    const bar = d('ScrollBar1');
    const conditions = d('GroupBox2');
    const keypad = d('GroupBox1');
    const retry = d('BtnSai');
    const quitKey = d('BtnSyuryo');
    const title = d('Label1');
    const topW = 2 * area.x + area.w;  // the strip and the drawing area with their margins
    const topH = area.y + area.h;
    const kKeys = (TAP.upright + 1) / keyPitch();
    const column = Math.max(retry.w, quitKey.w);

    // Below the zoom bar: one row on a wide screen, two on a narrow one.
    const rows = [];
    const wideRow = (W - 4 * GAP) / (conditions.w + keypad.w + column);
    if (wideRow >= kKeys) {
      const k = Math.min(1.25, wideRow);
      const x0 = (W - k * (conditions.w + keypad.w + column) - 2 * GAP) / 2;
      rows.push({
        h: k * Math.max(conditions.h, keypad.h, retry.h + quitKey.h + title.h) + 2 * GAP,
        items: [['GroupBox2', x0, 0, k], ['GroupBox1', x0 + k * conditions.w + GAP, 0, k],
          ['BtnSai', x0 + k * (conditions.w + keypad.w) + 2 * GAP, 0, k],
          ['BtnSyuryo', x0 + k * (conditions.w + keypad.w) + 2 * GAP, k * retry.h + GAP, k],
          ['Label1', x0 + k * (conditions.w + keypad.w) + 2 * GAP, k * (retry.h + quitKey.h) + 2 * GAP, k]],
      });
    } else {
      // 再試行 and 終わる as small as a finger allows, the conditions in the
      // rest of the width.
      const kCol = (TAP.upright + 1) / Math.min(retry.h, quitKey.h);
      const gap = GAP * 0.75;
      const kc = Math.min(1.4, (W - 3 * gap - kCol * column) / conditions.w);
      const xc = W - gap - kCol * column;
      rows.push({
        h: Math.max(kc * conditions.h, kCol * (retry.h + quitKey.h) + GAP) + GAP,
        items: [['GroupBox2', gap, 0, kc], ['BtnSai', xc, 0, kCol], ['BtnSyuryo', xc, kCol * retry.h + GAP, kCol]],
      });
      // The keypad at the right, where a right thumb rests, as small as a
      // finger allows so that little scrolls.
      const xk = W - GAP - kKeys * keypad.w;
      rows.push({
        h: kKeys * keypad.h + 2 * GAP,
        items: [['GroupBox1', xk, 0, kKeys], ['Label1', GAP, kKeys * (keypad.h - title.h), kKeys]],
      });
    }
    const below = rows.reduce((sum, r) => sum + r.h, 0);
    const barZone = TAP.upright + GAP;

    // The top takes the full width; on a screen that then just misses
    // holding everything, a little less, so that nothing scrolls.
    let kTop = W / topW;
    const fitting = (H - barZone - below) / topH;
    if (fitting < kTop && fitting >= 0.85 * kTop) kTop = fitting;
    scale = kTop;
    const ox = (W - kTop * topW) / 2;
    place(document.getElementById('TextStrip'), ox, 0, kTop);
    place(byName.PaintBox1.element, ox + kTop * area.x, kTop * area.y, kTop);
    const barTop = kTop * topH + GAP / 2 + (TAP.upright - BAR_HIGH) / 2;
    const barEl = byName.ScrollBar1.element;
    barEl.style.height = `${BAR_HIGH / kTop}px`;
    place(barEl, (W - kTop * bar.w) / 2, barTop, kTop);
    const reach = (TAP.upright + 2 - BAR_HIGH) / 2 / kTop;
    reachScrollBar(kTop, TAP.upright, reach, reach, (W - kTop * bar.w) / 2);

    let y = kTop * topH + barZone;
    for (const row of rows) {
      for (const [name, x, dy, k] of row.items) place(byName[name].element, x, y + GAP + dy, k);
      y += row.h;
    }
    form.style.transform = 'none';
    form.style.width = `${W}px`;
    form.style.height = `${Math.ceil(y)}px`;
    stage.style.width = `${W}px`;
    stage.style.height = `${Math.ceil(y)}px`;
  }

  function fit() {
    const root = document.documentElement;
    arrange();
    // A page that now scrolls may have lost the width of a scroll bar.
    if (root.classList.contains('scrolls') && root.clientWidth !== layoutWidth) arrange();
  }

  let layoutWidth = 0;
  function arrange() {
    const form = document.getElementById('Form');
    const stage = document.getElementById('Stage');
    const upright = window.innerHeight > window.innerWidth;
    layoutWidth = document.documentElement.clientWidth;
    document.documentElement.classList.toggle('upright', upright);
    // Back to the design's places first: the two arrangements share nothing.
    form.style.width = `${design.surface.w}px`;
    form.style.height = `${design.surface.h}px`;
    for (const el of form.children) {
      const c = byName[el.id]?.design;
      el.style.left = c ? `${c.x}px` : '';
      el.style.top = c ? `${c.y}px` : '';
      el.style.transform = '';
      if (c && c.kind === 'scroll') el.style.height = `${c.h}px`;
    }
    blockScale.clear();
    if (upright) fitUpright(form, stage);
    else fitLandscape(form, stage);
    document.documentElement.classList.toggle('scrolls', stage.offsetHeight > window.innerHeight);
  }

  // ---- start ----

  async function start() {
    const loading = window.TanreloModule();
    // One turn of the event loop lets the module's file reach the compiler
    // before the form takes the main thread, so that the two overlap.
    await new Promise((resolve) => { setTimeout(resolve, 0); });
    const form = document.getElementById('Form');
    form.style.width = `${design.surface.w}px`;
    form.style.height = `${design.surface.h}px`;
    form.style.font = cssFont(design.font);
    form.style.backgroundColor = COLORS[design.back];
    document.title = design.title;
    for (const c of design.surface.children) build(c, form);
    reachHitAreas();
    fit();
    window.addEventListener('resize', fit);
    // A page that fits the screen never scrolls: a focused control at the
    // bottom edge must not move the form by a fraction of a pixel. A page
    // taller than the screen (mostly upright) scrolls down.
    window.addEventListener('scroll', () => {
      if (!document.documentElement.classList.contains('scrolls')) window.scrollTo(0, 0);
    });
    document.getElementById('Restart').addEventListener('click', () => window.location.reload());

    // Nothing answers before the exercise is there.
    form.inert = true;
    form.setAttribute('aria-busy', 'true');
    const [module] = await Promise.all([loading, document.fonts.ready]);
    wasm = module;
    fitWidths();
    wireControls();
    wireScrollBar();
    wireFocus();
    showScrollBar();
    // The window's first activation, then its first paint.
    wasm._tw_start(position);
    frame(true);
    form.inert = false;
    form.removeAttribute('aria-busy');
    const focused = document.activeElement;
    if (!focused || focused === document.body) byName.ScrollBar1.element.focus({ preventScroll: true });
  }

  window.tanreloReady = start();
  window.tanreloReady.catch((error) => {
    const failed = document.getElementById('Failed');
    failed.hidden = false;
    failed.querySelector('code').textContent = String(error);
  });

  // The service worker keeps this build's files for offline use. A new build
  // on the server installs its own worker beside it while this page runs;
  // once this page has started (it has every file it needs), the new worker
  // is let take over, and the page says that the next load runs the new
  // version. A page that was still starting when the worker changed loads
  // again at once, so that no page ever runs files of two builds.
  if ('serviceWorker' in navigator && !oneFile) {
    const container = navigator.serviceWorker;
    const updating = container.controller !== null;  // an older worker served this page
    let started = false;
    container.addEventListener('controllerchange', () => {
      if (!updating) return;  // the first install, claiming this page: nothing changed
      if (!started) {
        window.location.reload();
        return;
      }
      document.getElementById('Update').hidden = false;
    });
    document.getElementById('UpdateReload').addEventListener('click', () => window.location.reload());
    // The worker fetches every file again to keep it: it is registered only
    // once the page has loaded and has started (or failed to), so that it
    // takes neither the network nor the processor from the first frame.
    const loaded = new Promise((resolve) => {
      if (document.readyState === 'complete') resolve();
      else window.addEventListener('load', resolve, { once: true });
    });
    Promise.all([window.tanreloReady.catch(() => {}), loaded]).then(async () => {
      started = true;
      try {
        const registration = await container.register('sw.js');
        const takeOver = () => {
          if (started && updating && registration.waiting) registration.waiting.postMessage('take-over');
        };
        const watch = (worker) => worker?.addEventListener('statechange', takeOver);
        registration.addEventListener('updatefound', () => watch(registration.installing));
        watch(registration.installing);
        // Asks the server for the worker at every load, not only when the
        // browser gets round to it.
        registration.update().catch(() => {});
        takeOver();
      } catch {
        // No worker (a private window, say): the page runs online only.
      }
    });
  }
})();
