// The form scaled to the screens it is used on: it fits the viewport whole
// with its proportions, and a press on the drawing area still lands on the
// design pixel under it, with a mouse or a finger.
import assert from 'node:assert/strict';

import {
  FORM, WORKED_EXAMPLE, WORKED_LABELS, clickArea, engineTest, expectEntry, expectNoProblems, expectPicture, press,
  settle, view, withFrame,
} from './harness.mjs';

async function expectFits(page, what) {
  const g = await page.evaluate(() => {
    const form = document.getElementById('Form');
    const r = form.getBoundingClientRect();
    const doc = document.scrollingElement;
    return {
      left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
      designWidth: form.offsetWidth, designHeight: form.offsetHeight,
      vw: window.innerWidth, vh: window.innerHeight, sw: doc.scrollWidth, sh: doc.scrollHeight,
    };
  });
  const at = `${what}: #Form at (${g.left}, ${g.top})-(${g.right}, ${g.bottom}) in ${g.vw}×${g.vh}`;
  assert.deepEqual([g.designWidth, g.designHeight], [FORM.w, FORM.h], `${what}: #Form's design size`);
  assert.ok(g.left >= -0.5 && g.top >= -0.5 && g.right <= g.vw + 0.5 && g.bottom <= g.vh + 0.5, `${at}: not inside the viewport`);
  assert.ok(Math.abs(g.width / g.height - FORM.w / FORM.h) < 0.01, `${at}: proportions changed`);
  assert.ok(Math.max(g.width / g.vw, g.height / g.vh) >= 0.9, `${at}: does not use the screen`);
  assert.ok(g.sw <= g.vw && g.sh <= g.vh, `${what}: the page scrolls (${g.sw}×${g.sh})`);
}

const cases = [
  { name: 'a 1366×768 laptop', viewport: { width: 1366, height: 768 } },
  { name: 'a 1024×768 screen', viewport: { width: 1024, height: 768 } },
  { name: 'a 1920×1080 projector', viewport: { width: 1920, height: 1080 } },
  { name: 'a 1024×768 tablet, by touch', viewport: { width: 1024, height: 768, hasTouch: true }, touch: true },
  { name: 'a 1366×768 touch laptop, by touch', viewport: { width: 1366, height: 768, hasTouch: true }, touch: true },
  { name: 'a window resized from 1920×1080 to 1024×768', viewport: { width: 1920, height: 1080 }, resize: { width: 1024, height: 768 } },
];

for (const c of cases) {
  engineTest(`scaled to ${c.name}: fits, and the worked example's hit lands on (330, 198)`,
    (engine) => ({ skip: c.touch && !engine.taps && 'no touch input' }), async (ctx) => {
    const page = await ctx.open(c.viewport);
    await expectFits(page, c.name);
    if (c.resize) {
      await page.setViewport(c.resize);
      await settle(page);
      await expectFits(page, `${c.name}, after resizing`);
    }
    const options = { touch: Boolean(c.touch) };
    for (const key of WORKED_EXAMPLE.slice(0, -1)) await press(page, key, options);
    await withFrame(page, () => press(page, 'BtnKettei', options));
    expectEntry(await view(page), { selected: null, labels: WORKED_LABELS }, c.name);
    await clickArea(page, 330, 198, options);
    expectEntry(await view(page), { selected: null, strip: ['点Ｐ (0.00 , 4.00)', '距離の和＝10.00 誤差＝0.00'] }, c.name);
    await expectPicture(page, [...WORKED_EXAMPLE, 'click:330,198'], c.name);
    await expectNoProblems(page);
    await page.close();
  });
}
