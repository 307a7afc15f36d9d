// The focus-and-directrix page (directrix.html) against the native
// reference: the worked example F (0, 2), ℓ: y＝−2, e＝1 with a hit on the
// parabola, then e＝0.5 and e＝2 on the same picture as layers; the same
// entered by taps on the device profiles; the accessible names from its
// design; each page's link to the other, served and as one file from disk.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import {
  clickArea, engineTest, expectNoProblems, expectPicture, expectPictureNear, navigation, press, pressAll,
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
    const a = document.querySelector('#OtherExercise a');
    return { href: a.href, inForm: Boolean(a.closest('#Form')) };
  });
  assert.equal(inForm, false, 'the link is outside the form');
  assert.equal(new URL(href).pathname.split('/').pop(), to);
  await navigation(page, () => press(page, 'OtherExercise', options));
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
  await navigation(page, () => press(page, 'OtherExercise'));
  assert.equal(await page.url(), pathToFileURL(path.join(WWW, 'tanrelo.html')).href);
  await ready(page);
  await page.close();
});
