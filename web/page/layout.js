// Fitting the screen. A landscape screen shows the form as designed, scaled
// as a whole. A screen taller than wide stacks it: the text strip, the
// drawing area and the zoom bar across the top; the conditions, the keypad,
// the retry and quit keys below, each block scaled on its own so that a
// finger hits every key. The page's scale is always the drawing area's, which
// the zoom bar shares. Only places and scales change: the controls, their
// state and the focus stay.
//
// The arithmetic (hitGrowth, scrollReach, landscapeFit, uprightPlan) takes
// sizes and gives places and scales, touching no page, so that it can be
// tested alone; createLayout applies it to the page.

export const TAP = { landscape: 24, upright: 44 };  // CSS px a tap target spans at least
export const GAP = 8;                                // CSS px between the upright blocks
export const BAR_HIGH = 28;                          // the zoom bar's height upright, CSS px
// A selector answers over its share of the space around it: halfway to the
// next control of its group in each direction, at most HIT_REACH design
// pixels, so that the small ones can be hit with a finger. The captions and
// entry labels under them let the tap through.
export const HIT_REACH = 20;

// How far selector c's hit area reaches past each side, in design px, among
// the keys and selectors of its group (others, c among them) in a parent of
// pw x ph.
export function hitGrowth(c, others, pw, ph) {
  const grow = {
    left: Math.min(HIT_REACH, c.x), top: Math.min(HIT_REACH, c.y),
    right: Math.min(HIT_REACH, pw - c.x - c.w), bottom: Math.min(HIT_REACH, ph - c.y - c.h),
  };
  for (const o of others) {
    if (o === c) continue;
    const acrossY = o.y < c.y + c.h && o.y + o.h > c.y;
    const acrossX = o.x < c.x + c.w && o.x + o.w > c.x;
    if (acrossY && o.x >= c.x + c.w) grow.right = Math.min(grow.right, (o.x - c.x - c.w) / 2);
    if (acrossY && o.x + o.w <= c.x) grow.left = Math.min(grow.left, (c.x - o.x - o.w) / 2);
    if (acrossX && o.y >= c.y + c.h) grow.bottom = Math.min(grow.bottom, (o.y - c.y - c.h) / 2);
    if (acrossX && o.y + o.h <= c.y) grow.top = Math.min(grow.top, (c.y - o.y - o.h) / 2);
  }
  return grow;
}

// The zoom bar's arrows and thumb answer a finger across at least `tap` CSS
// px at scale k: the bar's hit area reaches outwards past its ends, which
// the arrows take, and the thumb's sideways (design px). Upright, where the
// bar may end too near the screen's edges (edgeRoom CSS px beside it), an
// arrow also takes the trough beside it up to a tap's width from the edge.
export function scrollReach(bar, k, tap, edgeRoom = Infinity) {
  const across = (tap + 1) / k;  // in design px, with a pixel to spare
  return {
    arrowReach: Math.max(bar.arrow, Math.min(across, across - edgeRoom / k)),
    out: Math.max(0, across - bar.arrow),
    thumb: Math.max(0, across - bar.thumb),
  };
}

// The landscape arrangement of a form of w x h design px on a viewport of
// width x height CSS px: the scale, the band under the form (CSS px) that
// makes the zoom bar's strip a tap high, and the stage's size. area and bar
// are the drawing area's and the zoom bar's controls; pitch the keys' pitch.
export function landscapeFit({ w, h, area, width, height, pitch }) {
  // Below the drawing area, the zoom bar's strip; where it is shorter than a
  // tap, a band under the form makes up the rest.
  const zone = h - area.y - area.h;
  let scale = Math.min(width / w, height / h);
  const least = TAP.landscape + 1;  // a pixel to spare
  if (zone * scale < least) scale = Math.min(scale, (height - least) / (h - zone));
  // On a screen too low for the keys to be hit across a tap, the form keeps
  // that size and the page scrolls down the few pixels it needs.
  scale = Math.max(scale, Math.min(width / w, least / pitch));
  const band = Math.max(0, least - zone * scale);
  return { scale, band, stageW: Math.ceil(w * scale), stageH: Math.ceil(h * scale + band) };
}

// The upright arrangement on a viewport W CSS px wide and H high, of the
// controls by role (d: role -> control) with the keys' pitch: the top's
// scale and left edge (the strip and the drawing area), the zoom bar's top,
// and below it rows of [role, x, y, scale] (y from the rows' top), and the
// form's height.
export function uprightPlan(d, W, H, pitch) {
  const { drawing: area, conditions, keypad, retry, quit: quitKey, title } = d;
  const topW = 2 * area.x + area.w;  // the strip and the drawing area with their margins
  const topH = area.y + area.h;
  const kKeys = (TAP.upright + 1) / pitch;
  const column = Math.max(retry.w, quitKey.w);

  // Below the zoom bar: one row on a wide screen, two on a narrow one.
  const rows = [];
  const wideRow = (W - 4 * GAP) / (conditions.w + keypad.w + column);
  if (wideRow >= kKeys) {
    const k = Math.min(1.25, wideRow);
    const x0 = (W - k * (conditions.w + keypad.w + column) - 2 * GAP) / 2;
    const xr = x0 + k * (conditions.w + keypad.w) + 2 * GAP;
    rows.push({
      h: k * Math.max(conditions.h, keypad.h, retry.h + quitKey.h + title.h) + 2 * GAP,
      items: [['conditions', x0, 0, k], ['keypad', x0 + k * conditions.w + GAP, 0, k],
        ['retry', xr, 0, k], ['quit', xr, k * retry.h + GAP, k], ['title', xr, k * (retry.h + quitKey.h) + 2 * GAP, k]],
    });
  } else {
    // The retry and quit keys as small as a finger allows, the conditions in
    // the rest of the width.
    const kCol = (TAP.upright + 1) / Math.min(retry.h, quitKey.h);
    const gap = GAP * 0.75;
    const kc = Math.min(1.4, (W - 3 * gap - kCol * column) / conditions.w);
    const xc = W - gap - kCol * column;
    rows.push({
      h: Math.max(kc * conditions.h, kCol * (retry.h + quitKey.h) + GAP) + GAP,
      items: [['conditions', gap, 0, kc], ['retry', xc, 0, kCol], ['quit', xc, kCol * retry.h + GAP, kCol]],
    });
    // The keypad at the right, where a right thumb rests, as small as a
    // finger allows so that little scrolls.
    const xk = W - GAP - kKeys * keypad.w;
    rows.push({
      h: kKeys * keypad.h + 2 * GAP,
      items: [['keypad', xk, 0, kKeys], ['title', GAP, kKeys * (keypad.h - title.h), kKeys]],
    });
  }
  const below = rows.reduce((sum, r) => sum + r.h, 0);
  const barZone = TAP.upright + GAP;

  // The top takes the full width; on a screen that then just misses holding
  // everything, a little less, so that nothing scrolls.
  let kTop = W / topW;
  const fitting = (H - barZone - below) / topH;
  if (fitting < kTop && fitting >= 0.85 * kTop) kTop = fitting;
  const ox = (W - kTop * topW) / 2;
  const barTop = kTop * topH + GAP / 2 + (TAP.upright - BAR_HIGH) / 2;
  let y = kTop * topH + barZone;
  const placed = [];
  for (const row of rows) {
    for (const [role, x, dy, k] of row.items) placed.push([role, x, y + GAP + dy, k]);
    y += row.h;
  }
  return { kTop, ox, barTop, placed, height: Math.ceil(y) };
}

// The page's layout: form is the built form (form.js), zoom the bar
// (zoom.js), strip the strip's canvas. scale() is the drawing area's CSS px
// per design px, scaleOf(el) that of the block el is shown in.
export function createLayout(design, form, zoom, strip) {
  const formElement = document.getElementById('Form');
  const stage = document.getElementById('Stage');
  const blockScale = new Map();  // top-level element -> its CSS px per design px
  let scale = 1;
  let layoutWidth = 0;
  const roles = ['drawing', 'zoom', 'conditions', 'keypad', 'retry', 'quit', 'title'];
  const d = Object.fromEntries(roles.map((role) => [role, form.one(role).design]));
  const el = Object.fromEntries(roles.map((role) => [role, form.one(role).element]));

  function scaleOf(e0) {
    for (let e = e0; e; e = e.parentElement) {
      if (blockScale.has(e)) return blockScale.get(e);
    }
    return scale;
  }

  function reachHitAreas() {
    const groups = new Map();
    for (const { design: c, element } of form.all()) {
      if (c.kind !== 'speed' && c.kind !== 'button') continue;
      const parent = element.parentElement;
      if (!groups.has(parent)) groups.set(parent, []);
      groups.get(parent).push(c);
    }
    for (const [parent, controls] of groups) {
      const pw = parent.offsetWidth;
      const ph = parent.offsetHeight;
      for (const c of controls) {
        if (c.kind !== 'speed') continue;
        const grow = hitGrowth(c, controls, pw, ph);
        // Measured from inside the border, as an absolute child is.
        const { element } = form.byName(c.name);
        const border = element.clientLeft;
        const inset = ['top', 'right', 'bottom', 'left'].map((side) => `${-Math.max(0, grow[side]) - border}px`);
        element.style.setProperty('--hit-inset', inset.join(' '));
      }
    }
  }

  // The bar's hit area reaches up and down into the space given (design px).
  function reachScrollBar(k, tap, upDesign, downDesign, edgeRoom) {
    const bar = zoom.element;
    const reach = scrollReach(d.zoom, k, tap, edgeRoom);
    zoom.setArrowReach(reach.arrowReach);
    bar.dataset.arrowReach = String(reach.arrowReach);
    bar.style.setProperty('--hit-up', `${upDesign}px`);
    bar.style.setProperty('--hit-down', `${downDesign}px`);
    bar.style.setProperty('--hit-out', `${reach.out}px`);
    bar.style.setProperty('--hit-thumb', `${reach.thumb}px`);
  }

  function place(e, x, y, k) {
    e.style.left = `${x}px`;
    e.style.top = `${y}px`;
    e.style.transform = k === 1 ? '' : `scale(${k})`;
    blockScale.set(e, k);
  }

  // The keys sit one design pixel over each other: a key is hit across its
  // pitch, one pixel less than its size.
  function keyPitch() {
    return Math.min(...form.all().filter(({ design: c }) => c.kind === 'button' && c.w === c.h)
      .map(({ design: c }) => c.w - 1));
  }

  function fitLandscape() {
    const w = formElement.offsetWidth;
    const h = formElement.offsetHeight;
    const fitted = landscapeFit({ w, h, area: d.drawing, width: window.innerWidth, height: window.innerHeight,
      pitch: keyPitch() });
    scale = fitted.scale;
    formElement.style.transform = `scale(${scale})`;
    stage.style.width = `${fitted.stageW}px`;
    stage.style.height = `${fitted.stageH}px`;
    const bar = d.zoom;
    reachScrollBar(scale, TAP.landscape, bar.y - d.drawing.y - d.drawing.h, h - bar.y - bar.h + fitted.band / scale);
    for (const e of formElement.children) blockScale.set(e, scale);
  }

  function fitUpright() {
    const W = document.documentElement.clientWidth;
    const plan = uprightPlan(d, W, window.innerHeight, keyPitch());
    const { kTop } = plan;
    scale = kTop;
    place(strip, plan.ox, 0, kTop);
    place(el.drawing, plan.ox + kTop * d.drawing.x, kTop * d.drawing.y, kTop);
    el.zoom.style.height = `${BAR_HIGH / kTop}px`;
    place(el.zoom, (W - kTop * d.zoom.w) / 2, plan.barTop, kTop);
    const reach = (TAP.upright + 2 - BAR_HIGH) / 2 / kTop;
    reachScrollBar(kTop, TAP.upright, reach, reach, (W - kTop * d.zoom.w) / 2);
    for (const [role, x, y, k] of plan.placed) place(el[role], x, y, k);
    formElement.style.transform = 'none';
    formElement.style.width = `${W}px`;
    formElement.style.height = `${plan.height}px`;
    stage.style.width = `${W}px`;
    stage.style.height = `${plan.height}px`;
  }

  function arrange() {
    const root = document.documentElement;
    const upright = window.innerHeight > window.innerWidth;
    layoutWidth = root.clientWidth;
    root.classList.toggle('upright', upright);
    // Back to the design's places first: the two arrangements share nothing.
    formElement.style.width = `${design.surface.w}px`;
    formElement.style.height = `${design.surface.h}px`;
    for (const e of formElement.children) {
      const c = form.byName(e.id)?.design;
      e.style.left = c ? `${c.x}px` : '';
      e.style.top = c ? `${c.y}px` : '';
      e.style.transform = '';
      if (c && c.kind === 'scroll') e.style.height = `${c.h}px`;
    }
    blockScale.clear();
    if (upright) fitUpright();
    else fitLandscape();
    root.classList.toggle('scrolls', stage.offsetHeight > window.innerHeight);
  }

  function fit() {
    arrange();
    // A page that now scrolls may have lost the width of a scroll bar.
    if (document.documentElement.classList.contains('scrolls') && document.documentElement.clientWidth !== layoutWidth) {
      arrange();
    }
  }

  return { fit, reachHitAreas, scale: () => scale, scaleOf };
}
