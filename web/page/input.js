// Input and focus: the keys and selectors handed to the exercise by their
// names in the control table, presses on the drawing area, and the focus and
// keyboard as on the desktop.

import { CELLS, loupeCell, loupePlace, loupeSource, startAim } from './aim.js';

// The design pixel of a w x h drawing area under the client point (x, y),
// for an area whose box starts at (left, top) and is shown at `scale` CSS px
// per design px; null outside it. At most scales the area's edges fall
// between whole pixels, which is all the browser hit-tests: a press just
// outside can still reach the area, and maps to -1 or w. It is no press on
// the area.
export function areaPixelAt(x, y, { left, top }, scale, w, h) {
  const px = Math.floor((x - left) / scale);
  const py = Math.floor((y - top) / scale);
  if (px < 0 || py < 0 || px >= w || py >= h) return null;
  return [px, py];
}

// Whether a key's answer means the exercise has ended: the quit bit.
export function quits(answer, bits) {
  return (answer & bits.quit) !== 0;
}

export function installedWindow() {
  return window.matchMedia('(display-mode: standalone)').matches || window.matchMedia('(display-mode: minimal-ui)').matches;
}

// The quit key: an installed app's window closes; a tab, which a page may
// not close, shows that the exercise has ended and offers a fresh one.
function quit() {
  if (installedWindow()) window.close();
  const ended = document.getElementById('Ended');
  ended.hidden = false;
  document.getElementById('Form').inert = true;
  document.getElementById('Restart').focus({ preventScroll: true });
}

// press(name, caption) hands a key to the exercise and gives its answer (the
// press bits); shown(answer) draws what it says; pressArea(x, y) is a press
// on the drawing area's design pixel; aimText(x, y) what a press there would
// place P on, read out as the keyboard aims; scale() the page's. Gives the
// keyboard's aim: setKeyboardAim(on), the drawing area worked from the
// keyboard or not, and refreshAim(), after anything that moved the picture
// or what a pixel means.
export function wireControls(design, form, { press, shown, pressArea, aimText, scale }) {
  const bits = design.pressBits;
  for (const { design: c, element: el } of form.all()) {
    if (c.kind !== 'button' && c.kind !== 'speed') continue;
    el.addEventListener('click', () => {
      // The sum and difference keys' captions are data: they are read from
      // the keys as shown.
      const answer = press(c.name, el.textContent);
      if (quits(answer, bits)) {
        quit();
        return;
      }
      if (answer) shown(answer);
    });
  }
  const { design: a, element: area } = form.one('drawing');
  const loupe = createLoupe(area, a.w, a.h, design.colors[design.back]);
  const keyboard = keyboardAim(area, a.w, a.h, loupe, { pressArea, aimText, scale });
  let aiming = null;  // the finger aiming, and its aim
  const cancel = () => {
    aiming = null;
    loupe.hide();
    keyboard.refresh();
  };
  area.addEventListener('pointerdown', (event) => {
    const at = areaPixelAt(event.clientX, event.clientY, area.getBoundingClientRect(), scale(), a.w, a.h);
    if (event.pointerType === 'touch') {
      // A second finger, on the area or beside it, takes the aim away.
      if (aiming) {
        event.preventDefault();
        cancel();
        return;
      }
      if (!at) return;
      event.preventDefault();
      // A finger aims: P is placed where it lifts, on the pixel the loupe
      // shows, and nothing is placed or said before.
      aiming = { id: event.pointerId, aim: startAim(event.clientX, event.clientY, at, a.w, a.h) };
      loupe.show(at, event.clientX, event.clientY, scale());
      return;
    }
    // A mouse's every button, and a pen, place P at once on the design pixel
    // under it: a pen's tip is as precise as a mouse's pointer and covers
    // nothing of the picture, so it needs no loupe.
    if (!at) return;
    event.preventDefault();
    keyboard.placedAt(at);
    pressArea(...at);
    keyboard.refresh();
  });
  area.addEventListener('pointermove', (event) => {
    if (!aiming || event.pointerId !== aiming.id) return;
    // Every point of the slide, also those a busy page receives as one
    // event: where the finger left its first spot must not depend on it.
    for (const e of event.getCoalescedEvents?.() ?? []) aiming.aim.move(e.clientX, e.clientY);
    // A finger that slides off the area has given up.
    if (!areaPixelAt(event.clientX, event.clientY, area.getBoundingClientRect(), scale(), a.w, a.h)) {
      cancel();
      return;
    }
    loupe.show(aiming.aim.move(event.clientX, event.clientY), event.clientX, event.clientY, scale());
  });
  area.addEventListener('pointerup', (event) => {
    if (!aiming || event.pointerId !== aiming.id) return;
    const at = aiming.aim.pixel();
    keyboard.placedAt(at);
    cancel();
    pressArea(...at);
  });
  area.addEventListener('pointercancel', (event) => {
    if (aiming && event.pointerId === aiming.id) cancel();
  });
  // The form shows no menu of the browser's, on a right click or a long
  // press: it has no text to copy and no link, and the browser's menu would
  // be the one text in another language.
  document.getElementById('Form').addEventListener('contextmenu', (event) => event.preventDefault());
  return { setKeyboardAim: keyboard.set, refreshAim: keyboard.refresh };
}

// ---- the keyboard's aim ----
// In the accessible mode the drawing area joins the tab order. While it has
// the focus, the loupe shows an aim on one design pixel (at first the
// area's centre, afterwards where it was left or where P was last placed),
// the arrow keys move it a pixel (ten with Shift), and the screen reader
// hears the point it is on (once a held key is let go); Enter or Space
// places P there, as a click on that pixel does, and the strip's texts are
// read out as after a click.
const AIM_KEYS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
export const AIM_BIG_STEP = 10;

// The aim moved by key from (x, y) in a w x h area: by one pixel, or
// AIM_BIG_STEP with Shift, stopping at the edges; null for a key that does
// not move it.
export function aimMoved([x, y], key, shift, w, h) {
  const step = AIM_KEYS[key];
  if (!step) return null;
  const n = shift ? AIM_BIG_STEP : 1;
  return [Math.min(w - 1, Math.max(0, x + step[0] * n)), Math.min(h - 1, Math.max(0, y + step[1] * n))];
}

function keyboardAim(area, w, h, loupe, { pressArea, aimText, scale }) {
  let on = false;
  let aim = [Math.floor(w / 2), Math.floor(h / 2)];
  const said = document.createElement('div');
  said.id = 'AimText';
  said.className = 'visually-hidden';
  said.setAttribute('aria-live', 'polite');
  const help = document.createElement('div');
  help.id = 'AimHelp';
  help.className = 'visually-hidden';
  help.textContent = '矢印キーで照準を動かし、Enter キーで点Ｐを打ちます。Shift キーと一緒なら10ずつ動きます。';
  help.hidden = true;
  area.after(said, help);
  const focused = () => on && document.activeElement === area;

  // The loupe beside the aimed pixel, as beside a finger on it.
  const show = () => {
    const r = area.getBoundingClientRect();
    loupe.show(aim, r.left + ((aim[0] + 0.5) * r.width) / w, r.top + ((aim[1] + 0.5) * r.height) / h, scale());
  };
  // Each new point once: a key's release says nothing its press said.
  const say = () => {
    const text = `照準 ${aimText(...aim)}`;
    if (said.textContent !== text) said.textContent = text;
  };
  area.addEventListener('focus', () => {
    if (!on) return;
    show();
    say();
  });
  area.addEventListener('blur', () => loupe.hide());
  area.addEventListener('keydown', (event) => {
    if (!on || event.altKey || event.ctrlKey || event.metaKey) return;
    const moved = aimMoved(aim, event.key, event.shiftKey, w, h);
    if (moved) {
      event.preventDefault();
      aim = moved;
      show();
      // A held key's repeats move the aim without a word each.
      if (!event.repeat) say();
    } else if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      if (event.repeat) return;
      said.textContent = '';
      pressArea(...aim);
      show();
    }
  });
  area.addEventListener('keyup', (event) => {
    if (on && event.key in AIM_KEYS) say();
  });

  const set = (wanted) => {
    on = wanted;
    help.hidden = !on;
    if (on) {
      // An application's own keys: a screen reader hands it the arrows.
      area.tabIndex = 0;
      area.setAttribute('role', 'application');
      area.setAttribute('aria-describedby', help.id);
    } else {
      area.removeAttribute('tabindex');
      area.setAttribute('role', 'img');
      area.removeAttribute('aria-describedby');
      if (document.activeElement === area) area.blur();
      loupe.hide();
    }
  };
  return {
    set,
    // P placed at pixel by the mouse or a finger: the aim goes there too.
    placedAt(pixel) { aim = [...pixel]; },
    // The aim shown and said again where it is, while the area has the
    // focus: the zoom, the page's scale or the picture changed under it.
    refresh() {
      if (!focused()) return;
      show();
      say();
    },
  };
}

// ---- the loupe ----
// While a finger aims, the picture round the aimed design pixel, copied
// from the drawing area's canvas and magnified, pixel for pixel, away from
// the finger, with a cross-hair on the aimed pixel and its outline. It is
// decoration: the screen reader hears what the lift places, as for a click.
// It lies over the page, outside the form, and takes no pointer.
function createLoupe(area, w, h, back) {
  const el = document.createElement('canvas');
  el.id = 'Loupe';
  el.setAttribute('aria-hidden', 'true');
  el.hidden = true;
  document.body.append(el);
  let wanted = null;  // what the next animation frame draws
  let request = 0;

  function draw() {
    request = 0;
    if (!wanted) return;
    const { pixel: [ax, ay], x, y, scale } = wanted;
    // Whole device pixels to a design pixel, so that all are as wide.
    const ratio = window.devicePixelRatio || 1;
    const c = Math.max(1, Math.round(loupeCell(scale) * ratio));
    const n = CELLS * c;
    if (el.width !== n) {
      el.width = n;
      el.height = n;
      el.style.width = `${n / ratio}px`;
      el.style.height = `${n / ratio}px`;
    }
    const g = el.getContext('2d');
    g.imageSmoothingEnabled = false;
    g.fillStyle = back;
    g.fillRect(0, 0, n, n);
    const src = loupeSource(ax, ay, CELLS, w, h);
    if (src) g.drawImage(area, src.sx, src.sy, src.sw, src.sh, src.dx * c, src.dy * c, src.sw * c, src.sh * c);
    // The aimed pixel's outline, and the cross-hair's arms up to a pixel
    // short of it, so that its neighbours show: dark on a light edge, seen
    // on any colour of the picture.
    const m = ((CELLS - 1) / 2) * c;  // the aimed pixel's left and top
    const line = Math.max(1, Math.round(ratio));
    const shapes = (path) => {
      g.beginPath();
      path();
      g.stroke();
    };
    const outline = () => g.rect(m - line / 2, m - line / 2, c + line, c + line);
    const arms = () => {
      const mid = m + c / 2;
      for (const [x0, x1] of [[0, m - c], [m + 2 * c, n]]) {
        g.moveTo(x0, mid);
        g.lineTo(x1, mid);
        g.moveTo(mid, x0);
        g.lineTo(mid, x1);
      }
    };
    for (const [colour, width] of [['#fff', 3 * line], ['#000', line]]) {
      g.strokeStyle = colour;
      g.lineWidth = width;
      shapes(outline);
      shapes(arms);
    }
    const size = n / ratio + 2 * 2;  // with its border
    const place = loupePlace(x, y, size, { width: window.innerWidth, height: window.innerHeight });
    el.style.left = `${place.left}px`;
    el.style.top = `${place.top}px`;
    el.dataset.aim = `${ax},${ay}`;  // the pixel it shows, for whoever checks it
    el.hidden = false;
  }

  return {
    // Shows design pixel `pixel` aimed by a finger at (x, y), the page at
    // `scale`: drawn at the next animation frame, once however many moves
    // come before it.
    show(pixel, x, y, scale) {
      wanted = { pixel, x, y, scale };
      if (!request) request = requestAnimationFrame(draw);
    },
    hide() {
      wanted = null;
      if (request) cancelAnimationFrame(request);
      request = 0;
      el.hidden = true;
      delete el.dataset.aim;
    },
  };
}

// ---- the focus and the keys ----
// As on the desktop: the zoom bar and the push buttons take the focus, in
// the design's tab order, and a press on any of them, with any button, gives
// it to it; a press on anything else leaves the focus where it was. An arrow
// key on a push button moves the focus on (Right, Down) or back (Left, Up)
// in the tab order, round the form. A push button clicks once however long
// Enter or Space is held. In an installed app's window, Tab goes round the
// form as in the desktop's window; in a browser's tab, Tab past the last
// control goes on to the browser's own controls, as it does on every page,
// so that the keyboard always reaches the address bar and the other tabs.
// In the accessible mode the installed window's round also takes the
// drawing area and the page's own controls in its corner, after the form's,
// as a tab's Tab does.

export function wireFocus(form) {
  const order = form.all().filter(({ design: c }) => c.focus)
    .sort((a, b) => a.design.tab - b.design.tab).map(({ element }) => element);
  const controlOf = (target) => order.find((el) => el.contains(target));
  const area = form.one('drawing').element;
  const round = () => {
    if (!document.documentElement.classList.contains('contrast')) return order;
    const corner = [...document.querySelectorAll('#OtherExercise button, #OtherExercise a')]
      .filter((el) => !el.hidden && el.getClientRects().length > 0);
    return [...order, ...(area.tabIndex === 0 ? [area] : []), ...corner];
  };

  // The wider areas around the small controls are for fingers. A mouse, as
  // on the desktop, works a control only inside its drawn box: a press beside
  // it is a press on the form, which neither clicks it nor moves the focus.
  const formElement = document.getElementById('Form');
  let besideControl = false;
  const outsideOwnBox = (event) => {
    const control = event.target instanceof Element ? event.target.closest('button, [role="scrollbar"]') : null;
    if (!control || !formElement.contains(control)) return false;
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
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    // WebKitGTK names Shift+Tab's key Unidentified (its ISO_Left_Tab); the
    // key's code is still Tab.
    if ((event.key === 'Tab' || event.code === 'Tab') && installedWindow()) {
      const ring = round();
      const at = ring.indexOf(document.activeElement);
      let to = null;
      if (at >= 0 && !event.shiftKey && at === ring.length - 1) to = ring[0];
      if (at >= 0 && event.shiftKey && at === 0) to = ring[ring.length - 1];
      if (to === null) return;
      event.preventDefault();
      to.focus({ preventScroll: true });
      return;
    }
    const at = order.indexOf(document.activeElement);
    if (at < 0) return;
    const button = order[at].tagName === 'BUTTON';
    if (button && event.repeat && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();  // the keyboard's auto-repeat
      return;
    }
    if (!button || !(event.key in ARROWS)) return;
    event.preventDefault();
    order[(at + ARROWS[event.key] + order.length) % order.length].focus({ preventScroll: true });
  });
}
