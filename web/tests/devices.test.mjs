// The page on the screens learners hold: phones and tablets upright and
// sideways, a Chromebook and a projector. On each: every control a learner
// taps can be hit across enough CSS pixels (44 upright, 24 elsewhere),
// nothing is cut off and nothing scrolls sideways, the worked example is
// entered and placed by taps with the native reference's pixels, and turning
// the device and back loses nothing.
import assert from 'node:assert/strict';

import {
  WORKED_EXAMPLE, WORKED_LABELS, designControls, engineTest, expectEntry, expectNoProblems, expectPicture, expectPictureNear,
  position,
  pressAll, pressAreaNear, settle, view, withFrame, press, activeId,
} from './harness.mjs';
import { PROFILES } from './profiles.mjs';

// Each tap target's hit extent through its middle, across and down, in CSS
// px, found by asking the page what a tap at each point would reach: a
// button, or for the zoom bar, the arrow, thumb or trough that its pointer
// handling takes from the point (an arrow by the strip at either end that the
// bar says it gives the arrows, the thumb by its element).
async function hitSizes(page) {
  return page.evaluate(() => {
    const bar = document.getElementById('ScrollBar1');
    const ARROW = Number(bar.dataset.arrowReach);
    const partAt = (x, y) => {
      const el = document.elementFromPoint(x, y);
      if (!el) return null;
      const button = el.closest('button');
      if (button) return button.id;
      const onBar = el.closest('[role="scrollbar"]');
      if (!onBar) return null;
      if (el.classList.contains('thumb')) return 'ScrollBar1-thumb';
      const r = bar.getBoundingClientRect();
      const designX = (x - r.left) / (r.width / bar.offsetWidth);
      if (designX < ARROW) return 'ScrollBar1-left';
      if (designX >= bar.offsetWidth - ARROW) return 'ScrollBar1-right';
      return 'ScrollBar1-trough';
    };
    const extent = (id, cx, cy, dx, dy) => {
      let n = 0;
      for (const sign of [-1, 1]) {
        for (let i = sign > 0 ? 0 : 1; i < 400; ++i) {
          if (partAt(cx + sign * dx * i * 0.5, cy + sign * dy * i * 0.5) !== id) break;
          n += 1;
        }
      }
      return n * 0.5;
    };
    const targets = [...document.querySelectorAll('#Form button')].map((b) => b.id)
      .concat(['ScrollBar1-left', 'ScrollBar1-right', 'ScrollBar1-thumb']);
    const sizes = {};
    for (const id of targets) {
      const el = document.getElementById(id);
      el.scrollIntoView({ block: 'center', inline: 'nearest' });
      const r = el.getBoundingClientRect();
      const cx = r.left + r.width / 2;
      const cy = r.top + r.height / 2;
      sizes[id] = { across: extent(id, cx, cy, 1, 0), down: extent(id, cx, cy, 0, 1) };
    }
    window.scrollTo(0, 0);
    return sizes;
  });
}

// Nothing sideways to scroll, and every control of the design inside the
// page: within the screen's width, and within its height unless the page
// scrolls down.
async function expectWhole(page, names, what) {
  const g = await page.evaluate((ids) => {
    const doc = document.scrollingElement;
    return {
      vw: document.documentElement.clientWidth, vh: window.innerHeight, sw: doc.scrollWidth, sh: doc.scrollHeight,
      boxes: ids.map((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return { id, left: r.left + window.scrollX, right: r.right + window.scrollX, top: r.top + window.scrollY, bottom: r.bottom + window.scrollY };
      }),
    };
  }, names);
  assert.ok(g.sw <= g.vw, `${what}: the page scrolls sideways (${g.sw} > ${g.vw})`);
  const out = g.boxes.filter((b) => b.left < -0.5 || b.right > g.vw + 0.5 || b.top < -0.5 || b.bottom > Math.max(g.vh, g.sh) + 0.5);
  assert.deepEqual(out.map((b) => `${b.id} (${b.left}, ${b.top})-(${b.right}, ${b.bottom})`), [], `${what}: cut off in ${g.vw}×${g.vh}`);
  return g;
}

function expectHits(sizes, least, what) {
  const small = Object.entries(sizes).filter(([, s]) => s.across < least || s.down < least)
    .map(([id, s]) => `${id} ${s.across}×${s.down}`);
  assert.deepEqual(small, [], `${what}: tap targets under ${least} CSS px`);
}

const smallest = (sizes) => Math.min(...Object.values(sizes).flatMap((s) => [s.across, s.down]));

const controls = designControls().filter((c) => c.cls !== 'tanrelo::GroupBox').map((c) => c.name);

for (const profile of PROFILES) {
  const upright = profile.height > profile.width;
  const least = upright ? 44 : 24;
  engineTest(`on ${profile.name} (${profile.width}×${profile.height}): hit sizes, the whole page, the worked example by taps, turned and back`,
    (engine) => ({ skip: profile.width < engine.minWidth && `its window is at least ${engine.minWidth} CSS px wide` }),
    async (ctx, t) => {
      const viewport = { width: profile.width, height: profile.height, hasTouch: profile.touch };
      const page = await ctx.open(viewport);
      const got = await page.viewport();
      if (got.width !== profile.width || got.height !== profile.height) {
        await page.close();
        t.skip(`${ctx.engine.name}: the viewport cannot be ${profile.width}×${profile.height} (it is ${got.width}×${got.height})`);
        return;
      }
      const touch = profile.touch && ctx.engine.taps;
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('upright')), upright, 'the arrangement');

      const sizes = await hitSizes(page);
      t.diagnostic(`${ctx.engine.name} ${profile.width}×${profile.height}: smallest hit ${smallest(sizes)} CSS px `
        + `(keys ${sizes.Btn05.across}×${sizes.Btn05.down}, X座標 ${sizes.SbnX1Zahyo.across}×${sizes.SbnX1Zahyo.down}, `
        + `arrow ${sizes['ScrollBar1-left'].across}×${sizes['ScrollBar1-left'].down}, thumb ${sizes['ScrollBar1-thumb'].across}×${sizes['ScrollBar1-thumb'].down})`);
      expectHits(sizes, least, profile.name);
      await expectWhole(page, controls, profile.name);

      // The worked example, tapped; then P, and the zoom one step right by
      // the arrow, which keeps the focus on the bar.
      await pressAll(page, WORKED_EXAMPLE.slice(0, -1), { touch });
      await withFrame(page, () => press(page, 'BtnKettei', { touch }));
      expectEntry(await view(page), { selected: null, labels: WORKED_LABELS }, profile.name);
      const near = await pressAreaNear(page, 330, 198, { touch });
      const [x, y] = await expectPictureNear(page, WORKED_EXAMPLE, near, `${profile.name}, P placed by a tap at design pixel (${near})`);
      const actions = [...WORKED_EXAMPLE, `click:${x},${y}`];
      await withFrame(page, () => press(page, 'ScrollBar1-right', { touch }));
      actions.push('scroll:52');
      const before = await view(page);
      assert.equal(before.position, 52, 'the zoom after a tap on its right arrow');
      assert.equal(await activeId(page), 'ScrollBar1', 'the focus after the arrow');
      await expectPicture(page, actions, `${profile.name}, zoomed by the arrow`);

      // Turned and back: the same entry, strip, zoom, focus and picture.
      for (const [w, h, turn] of [[profile.height, profile.width, 'turned'], [profile.width, profile.height, 'turned back']]) {
        await page.setViewport({ width: w, height: h, hasTouch: profile.touch });
        const turned = await page.viewport();
        if (turned.width !== w || turned.height !== h) {
          t.diagnostic(`${ctx.engine.name}: not ${turn}, the viewport cannot be ${w}×${h} (it is ${turned.width}×${turned.height})`);
          continue;
        }
        await settle(page);
        const what = `${profile.name}, ${turn}`;
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains('upright')), h > w, `${what}: the arrangement`);
        assert.deepEqual(await view(page), before, `${what}: the entry, the strip and the zoom`);
        assert.equal(await activeId(page), 'ScrollBar1', `${what}: the focus`);
        await expectWhole(page, controls, what);
        expectHits(await hitSizes(page), h > w ? 44 : 24, what);
        await expectPicture(page, actions, what);
      }
      assert.equal(await position(page), 52);
      await expectNoProblems(page);
      await page.close();
    });
}

// A finger drags the zoom bar's thumb, on a phone held upright.
engineTest('on a phone upright, a finger drags the zoom bar\'s thumb', (engine) => ({
  skip: (!engine.taps && 'no touch input') || (390 < engine.minWidth && `its window is at least ${engine.minWidth} CSS px wide`),
}), async (ctx) => {
  const page = await ctx.open({ width: 390, height: 844, hasTouch: true });
  const r = await page.evaluate(() => {
    const b = document.getElementById('ScrollBar1-thumb').getBoundingClientRect();
    const bar = document.getElementById('ScrollBar1').getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2, right: bar.right };
  });
  await page.down(r.x, r.y, { touch: true });
  await withFrame(page, () => page.move(r.x + 40, r.y, { touch: true }));
  await page.move(r.right + 30, r.y, { touch: true });
  await page.up({ touch: true });
  await settle(page);
  assert.equal(await position(page), 100, 'the thumb dragged past the right end');
  await expectPicture(page, ['scroll:100'], 'after the drag');
  await expectNoProblems(page);
  await page.close();
});

// Keys answer a tap at once and as a key: no double-tap zoom to wait for,
// no text selected and no callout on a long press, and the drawing area and
// the zoom bar keep the finger for themselves.
engineTest('taps count at once: no double-tap zoom, selection or callout on the controls', async (ctx) => {
  const page = await ctx.open({ width: 390, height: 844, hasTouch: true });
  const styles = await page.evaluate(() => [...document.querySelectorAll('#Form button, #Form [role="scrollbar"], #PaintBox1')]
    .map((el) => {
      const s = getComputedStyle(el);
      return { id: el.id, touch: s.touchAction, select: s.userSelect || s.webkitUserSelect };
    }));
  const wrong = styles.filter((s) => !['manipulation', 'none'].includes(s.touch) || s.select !== 'none');
  assert.deepEqual(wrong, [], 'controls that would zoom on a double tap or let text be selected');
  if (ctx.engine.taps) {
    // From the finger's lift to the key's work: no wait for a second tap
    // (browsers wait 300 ms for one; a loaded machine may take a while
    // without waiting).
    await page.evaluate(() => {
      window.tapTimes = [];
      const key = document.getElementById('Btn05');
      key.addEventListener('pointerup', () => window.tapTimes.push(['up', performance.now()]));
      key.addEventListener('click', () => window.tapTimes.push(['click', performance.now()]));
    });
    await press(page, 'Btn05', { touch: true });  // returns once the tap's click has come
    const times = Object.fromEntries(await page.evaluate(() => window.tapTimes));
    assert.ok(times.click - times.up < 250, `the click came ${times.click - times.up} ms after the finger lifted`);
    expectEntry(await view(page), { selected: 'SbnX1Zahyo', labels: [' ５', '', '', '', ''] }, 'after the tap on ５');
  }
  await expectNoProblems(page);
  await page.close();
});
