// The focus-and-directrix page (directrix.html) against the native
// reference: the worked example F (0, 2), ℓ: y＝−2, e＝1 with a hit on the
// parabola, then e＝0.5 and e＝2 on the same picture as layers; the same
// entered by taps on the device profiles; the accessible names from its
// design; each page's link to the other, served and as one file from disk.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import {
  clickArea, engineTest, expectNoProblems, focus, expectPicture, expectPictureNear, navigation, press, pressAll,
  pressAreaNear, readDesignTable, ready, withFrame,
} from './harness.mjs';
import { PROFILES } from './profiles.mjs';

const WWW = process.env.TANRELO_WEB_DIR;
const TABLE = readDesignTable('directrix_controls.js');
const PAGE = 'directrix.html';

// The reference tool draws this exercise with this word first.
const ref = (actions) => ['directrix', ...actions];

// F (0, 2), ℓ: y＝−2, e＝1: the parabola y = x²/8.
const WORKED = ['Btn00', 'SbnYZahyo', 'Btn02', 'SbnSen', 'BtnSenY', 'BtnMinus', 'Btn02', 'SbnRisinritu', 'Btn01',
  'BtnKettei'];
// Then only e, each confirmed: the hits of the earlier e stay as layers.
const HALF = ['SbnRisinritu', 'BtnKesu', 'Btn00', 'BtnDot', 'Btn05', 'BtnKettei'];
const TWO = ['SbnRisinritu', 'BtnKesu', 'Btn02', 'BtnKettei'];

// The entry labels' and the strip's texts as the learner sees them.
async function shown(page) {
  return page.evaluate((labels) => ({
    labels: labels.map((id) => document.getElementById(id).textContent),
    strip: [document.getElementById('StripPoint').textContent, document.getElementById('StripResult').textContent],
    pressed: [...document.querySelectorAll('[aria-pressed="true"]')].map((el) => el.id),
  }), TABLE.entryLabels);
}

async function openDirectrix(ctx, viewport) {
  return ctx.open(viewport, new URL(PAGE, ctx.url).href);
}

// Types keys, confirming with the last, and checks the picture after.
async function enter(page, done, keys, options) {
  await pressAll(page, keys.slice(0, -1), options);
  await withFrame(page, () => press(page, keys[keys.length - 1], options));
  await expectPicture(page, ref([...done, ...keys]), `after ${keys.join(' ')}`);
  return [...done, ...keys];
}

engineTest('directrix: the parabola hit, then e＝0.5 and e＝2 as layers round the same focus', async (ctx) => {
  const page = await openDirectrix(ctx);
  await expectPicture(page, ref([]), 'at the start');
  let actions = await enter(page, [], WORKED);
  assert.deepEqual(await shown(page), { labels: [' ０', ' ２', ' y＝－２', ' １'], strip: ['', ''], pressed: [] });
  // (4, 2): PF = PD = 4.
  await clickArea(page, 462, 264);
  actions.push('click:462,264');
  assert.deepEqual((await shown(page)).strip, ['点Ｐ (4.00 , 2.00)', 'ＰＦ＝4.00 ｅ×ＰＤ＝4.00 誤差＝0.00']);
  await expectPicture(page, ref(actions), 'the hit on the parabola');

  // e＝0.5: (0, 6) is on the ellipse (PF 4, PD 8); e＝2: (0, −6) on the hyperbola (PF 8, PD 4).
  for (const [keys, label, [x, y], result] of [
    [HALF, ' ０．５', [330, 132], 'ＰＦ＝4.00 ｅ×ＰＤ＝4.00 誤差＝0.00'],
    [TWO, ' ２', [330, 528], 'ＰＦ＝8.00 ｅ×ＰＤ＝8.00 誤差＝0.00'],
  ]) {
    actions = await enter(page, actions, keys);
    assert.equal((await shown(page)).labels[3], label);
    await clickArea(page, x, y);
    actions.push(`click:${x},${y}`);
    assert.equal((await shown(page)).strip[1], result, `e${label}`);
    await expectPicture(page, ref(actions), `the hit with e${label}, the earlier layers kept`);
  }
  await expectNoProblems(page);
  await page.close();
});

// F (9, 9), ℓ: x＝−9, e＝9.9 at the widest zoom, and P at the area's top
// right corner, as far from both as the area lets it be: a miss whose
// result, about 390 pixels in the strip's face, is among the longest the
// exercise writes. The strip's canvas shows it whole: its ink in the result
// box ends where the same text drawn unclipped ends, inside the box.
engineTest('directrix: the longest results are drawn whole in the strip', async (ctx) => {
  const page = await openDirectrix(ctx);
  await pressAll(page, ['Btn09', 'SbnYZahyo', 'Btn09', 'SbnSen', 'BtnSenX', 'BtnMinus', 'Btn09', 'SbnRisinritu',
    'Btn09', 'BtnDot', 'Btn09']);
  await withFrame(page, () => press(page, 'BtnKettei'));
  await focus(page, 'ScrollBar1');
  await withFrame(page, () => page.key('Home'));
  await clickArea(page, 659, 0);
  const result = (await shown(page)).strip[1];
  assert.match(result, /^ＰＦ＝\d{2}\.\d\d ｅ×ＰＤ＝\d{3}\.\d\d 誤差＝\d{3}\.\d\d$/);
  const ink = await page.evaluate(({ box, px, text, back, ink: colour }) => {
    // The rightmost column, plus one, that is not the strip's background.
    const inkRight = (g, w, h) => {
      const d = g.getImageData(0, 0, w, h).data;
      const bg = d.slice(0, 4);
      let right = 0;
      for (let y = 0; y < h; ++y) {
        for (let x = 0; x < w; ++x) {
          const i = (y * w + x) * 4;
          if (d[i] !== bg[0] || d[i + 1] !== bg[1] || d[i + 2] !== bg[2]) right = Math.max(right, x + 1);
        }
      }
      return right;
    };
    const strip = document.getElementById('TextStrip');
    const [l, t, r, b] = box;
    const shown = document.createElement('canvas');
    shown.width = strip.width - l;
    shown.height = b - t;
    shown.getContext('2d').drawImage(strip, l, t, strip.width - l, b - t, 0, 0, strip.width - l, b - t);
    const free = document.createElement('canvas');
    free.width = 1200;
    free.height = b - t;
    const g = free.getContext('2d');
    g.fillStyle = back;
    g.fillRect(0, 0, free.width, free.height);
    g.fillStyle = colour;
    g.font = `${px}px "TanreloPGothic", sans-serif`;
    g.textBaseline = 'top';
    g.fillText(text, 0, 0);
    return { shown: inkRight(shown.getContext('2d'), shown.width, shown.height), free: inkRight(g, free.width, free.height),
      width: r - l };
  }, {
    box: TABLE.stripBoxes[TABLE.stripBoxNumbers.result], px: TABLE.stripFontPx, text: result,
    back: TABLE.colors.clMoneyGreen, ink: TABLE.colors.clPurple,
  });
  assert.ok(ink.free > 355, `${result} inks ${ink.free} px, which the two-foci exercise's box would have held`);
  assert.ok(ink.free < ink.width, `${result} inks ${ink.free} px, more than its box's ${ink.width}`);
  assert.ok(Math.abs(ink.shown - ink.free) <= 1, `the strip inks ${ink.shown} px of ${result}, drawn whole ${ink.free}`);
  await expectNoProblems(page);
  await page.close();
});

// The module's C interface refuses what the page never sends: a zoom
// position off the bar changes nothing (neither the picture nor the strip),
// and a strip index with no write answers harmless values. Each call goes to
// a fresh module of the page's own, started at the bar's middle with P
// placed; what changed shows in a repaint after it. A call that hangs or
// aborts the module fails the test.
engineTest('directrix: the module refuses zoom positions off the bar and strip indexes past its writes',
  async (ctx) => {
    const page = await openDirectrix(ctx);
    const calls = [
      // what, the call, whether the picture or the strip may change
      ['start at 101', 'start', 101, false],
      ['start at 113', 'start', 113, false],
      ['start at -1', 'start', -1, false],
      ['start at the lowest int', 'start', -2147483648, false],
      ['scroll to 113', 'scroll', 113, false],
      ['scroll to -100000000', 'scroll', -100000000, false],
      ['retry at 113', 'retry', 113, false],
      ['retry at -5', 'retry', -5, false],
      // Within the bar, the same calls do change the picture.
      ['scroll to 0', 'scroll', 0, true],
      ['retry at 0', 'retry', 0, true],
    ];
    const answers = await page.evaluate(async (calls) => {
      const fresh = async () => {
        const m = await window.TanreloModule();
        m._tw_start(50);
        m._tw_mouse_down(400, 200);
        return m;
      };
      // The picture after a press at the same pixel (it repaints at the
      // exercise's zoom), and the strip's writes so far.
      const state = (m) => {
        m._tw_mouse_down(400, 200);
        const w = m._tw_width();
        const h = m._tw_height();
        const rgba = new Uint8Array(m.HEAPU8.buffer, m._tw_rgba(), w * h * 4);
        let sum = 0;
        for (let i = 0; i < rgba.length; ++i) sum = (sum * 31 + rgba[i]) >>> 0;
        return `${sum} ${m._tw_strip_count()}`;
      };
      const out = [];
      for (const [what, call, position] of calls) {
        const m = await fresh();
        const before = state(m);
        let answer = null;
        try {
          if (call === 'start') m._tw_start(position);
          if (call === 'scroll') m._tw_scroll(position);
          if (call === 'retry') answer = m.ccall('tw_click', 'number', ['string', 'string', 'number'], ['BtnSai', '', position]);
          out.push({ what, changed: state(m) !== before, answer, error: null });
        } catch (e) {
          out.push({ what, changed: null, answer, error: String(e) });
        }
      }
      const m = await fresh();
      // The worked example's conditions, confirmed, and P: the strip is written.
      for (const name of ['Btn00', 'SbnYZahyo', 'Btn02', 'SbnSen', 'BtnSenY', 'BtnMinus', 'Btn02', 'SbnRisinritu',
        'Btn01', 'BtnKettei']) {
        m.ccall('tw_click', 'number', ['string', 'string', 'number'], [name, document.getElementById(name).textContent, 50]);
      }
      m._tw_mouse_down(462, 264);
      const n = m._tw_strip_count();
      out.push({
        what: 'strip indexes',
        boxes: [-1, n, n + 1, 2147483647].map((i) => m._tw_strip_box(i)),
        colors: [-1, n].map((i) => m._tw_strip_color(i)),
        texts: [-1, n, 1000000].map((i) => m.UTF8ToString(m._tw_strip_text(i))),
        inRange: n > 0 ? m._tw_strip_box(n - 1) : null,
      });
      return out;
    }, calls);
    for (const [[what, call, , mayChange], answer] of calls.map((c, i) => [c, answers[i]])) {
      assert.equal(answer.error, null, `${what}: ${answer.error}`);
      assert.equal(answer.changed, mayChange, `${what}: ${mayChange ? 'nothing changed' : 'it changed the exercise'}`);
      if (call === 'retry') assert.equal(answer.answer !== 0, mayChange, `${what}: answered ${answer.answer}`);
    }
    const strip = answers[calls.length];
    assert.deepEqual(strip.boxes, [-1, -1, -1, -1]);
    assert.deepEqual(strip.colors, [0, 0]);
    assert.deepEqual(strip.texts, ['', '', '']);
    assert.ok([0, 1, 2].includes(strip.inRange), `a write in range names its box, not ${strip.inRange}`);
    await expectNoProblems(page);
    await page.close();
  });

for (const profile of PROFILES) {
  engineTest(`directrix on ${profile.name}: the worked example by taps`,
    (engine) => ({ skip: profile.width < engine.minWidth && `its window is at least ${engine.minWidth} CSS px wide` }),
    async (ctx, t) => {
      const viewport = { width: profile.width, height: profile.height, hasTouch: profile.touch };
      const page = await openDirectrix(ctx, viewport);
      const got = await page.viewport();
      if (got.width !== profile.width || got.height !== profile.height) {
        await page.close();
        t.skip(`${ctx.engine.name}: the viewport cannot be ${profile.width}×${profile.height}`);
        return;
      }
      const touch = profile.touch && ctx.engine.taps;
      const actions = await enter(page, [], WORKED, { touch });
      const near = await pressAreaNear(page, 462, 264, { touch });
      await expectPictureNear(page, ref(actions), near, `${profile.name}, P placed by a tap`);
      await expectNoProblems(page);
      await page.close();
    });
}

engineTest('directrix: every control is named as its design names it', async (ctx) => {
  const page = await openDirectrix(ctx);
  const { [TABLE.surface.name]: formName, ...controls } = TABLE.names;
  const names = await page.evaluate((ids) => Object.fromEntries(ids.map((id) => {
    const el = document.getElementById(id);
    return [id, el && el.getAttribute('aria-label')];
  })), Object.keys(controls));
  assert.deepEqual(names, controls);
  for (const id of [...TABLE.speedButtons, ...TABLE.entryLabels]) assert.ok(controls[id], `${id} has a name`);
  // The entry labels read as read-only fields; the form as an application named as the client area.
  const roles = await page.evaluate((labels) => labels.map((id) => {
    const el = document.getElementById(id);
    return `${el.getAttribute('role')} ${el.getAttribute('aria-readonly')}`;
  }), TABLE.entryLabels);
  assert.deepEqual(roles, TABLE.entryLabels.map(() => 'textbox true'));
  assert.equal(await page.evaluate(() => document.getElementById('Form').getAttribute('aria-label')), formName);
  await page.close();
});

// The link in the page's corner, tapped: it leads to the other page, which starts.
async function follow(page, to, options) {
  const { href, inForm } = await page.evaluate(() => {
    const a = document.getElementById('OtherPage');
    return { href: a.href, inForm: Boolean(a.closest('#Form')) };
  });
  assert.equal(inForm, false, 'the link is outside the form');
  assert.equal(new URL(href).pathname.split('/').pop(), to);
  await navigation(page, () => press(page, 'OtherPage', options));
  await ready(page);
}

engineTest('each page opens the other in one tap', async (ctx) => {
  const page = await ctx.open({ width: 1180, height: 820, hasTouch: true });
  const options = { touch: ctx.engine.taps };
  await follow(page, PAGE, options);
  assert.equal(await page.evaluate(() => window.TanreloDesign.entryLabels.length), TABLE.entryLabels.length);
  await expectPicture(page, ref([]), 'directrix.html, opened by the link');
  await follow(page, 'index.html', options);
  assert.equal(await page.evaluate(() => window.TanreloDesign.speedButtons[0]), 'SbnX1Zahyo');
  await expectNoProblems(page);
  await page.close();
});

engineTest('directrix: its one file opened from disk does the worked example and links the other file', async (ctx) => {
  const page = await ctx.newPage();
  await page.goto(pathToFileURL(path.join(WWW, 'tanrelo-directrix.html')).href);
  await ready(page);
  const actions = await enter(page, [], WORKED);
  await clickArea(page, 462, 264);
  await expectPicture(page, ref([...actions, 'click:462,264']), 'from disk, the hit on the parabola');
  await expectNoProblems(page);
  await navigation(page, () => press(page, 'OtherPage'));
  assert.equal(await page.url(), pathToFileURL(path.join(WWW, 'tanrelo.html')).href);
  await ready(page);
  await page.close();
});
