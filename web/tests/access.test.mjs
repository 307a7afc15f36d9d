// The accessible mode: the contrast mode's colours on the form, the strip
// and the picture (the design's picture with each colour its stand-in, and
// the design's own again when the mode is off), a frame on the selected
// selector, and the drawing area worked from the keyboard alone. Off, the
// drawing area is out of the tab order.
import assert from 'node:assert/strict';

import {
  DRAWING_ID, activeId, areaPixels, boxOf, clickArea, engineTest, installedWindowStandIn, openTanrelo, expectEntry, expectNoProblems, focus, frameCount, press, reference,
  WORKED_LABELS, ready, settle, view, waitFor, withFrame,
} from './harness.mjs';

const LAPTOP = { width: 1366, height: 768 };
// The worked example from the keys alone: 決定 moves the selection on to the
// next field, so no selector needs a pointer.
const BY_KEYS = ['BtnMinus', 'Btn03', 'BtnKettei', 'Btn00', 'BtnKettei', 'Btn03', 'BtnKettei', 'Btn00', 'BtnKettei',
  'BtnKyoriWa', 'Btn01', 'Btn00', 'BtnKettei'];

// The page's contrast table as 'r,g,b' of a design colour to [r, g, b] of
// its stand-in, and the named colours, from the page's own control table.
async function colourTables(page) {
  const { colors, contrastColors } = await page.evaluate(() => ({
    colors: window.TanreloDesign.colors, contrastColors: window.TanreloDesign.contrastColors,
  }));
  const rgb = (name) => colors[name].match(/\d+/g).map(Number);
  const stand = new Map(Object.entries(contrastColors).map(([from, to]) => [rgb(from).join(','), rgb(to)]));
  return { rgb, stand };
}

// The reference picture with each colour its stand-in.
function inContrast(picture, stand) {
  const out = Buffer.from(picture);
  for (let i = 0; i < out.length; i += 3) {
    const to = stand.get(`${out[i]},${out[i + 1]},${out[i + 2]}`);
    if (to) [out[i], out[i + 1], out[i + 2]] = to;
  }
  return out;
}

function expectSame(got, want, what) {
  if (got.equals(want)) return;
  let count = 0;
  for (let i = 0; i < want.length; i += 3) if (got.compare(want, i, i + 3, i, i + 3) !== 0) ++count;
  assert.fail(`${what}: ${count} pixels differ`);
}

// The computed colour of an element's text, as 'r,g,b'.
const textColour = (page, id) => page.evaluate((i) => getComputedStyle(document.getElementById(i)).color.match(/\d+/g).join(','), id);

async function mode(page) {
  return page.evaluate(() => ({
    on: document.documentElement.classList.contains('contrast'),
    pressed: document.getElementById('ContrastToggle').getAttribute('aria-pressed'),
    areaTab: document.getElementById('PaintBox1')?.tabIndex ?? null,
  }));
}

async function toggle(page) {
  const before = await mode(page);
  await withFrame(page, () => press(page, 'ContrastToggle'));
  await waitFor(page, (was) => document.documentElement.classList.contains('contrast') !== was, before.on,
    { what: 'the mode changed' });
}

engineTest('the mode\'s button: the contrast colours on the form, the strip and the picture; off, the design\'s again',
  async (ctx) => {
    const page = await ctx.open(LAPTOP);
    const { rgb, stand } = await colourTables(page);
    const actions = [...BY_KEYS, 'click:330,198', 'click:300,250'];
    for (const key of BY_KEYS) await withFrame(page, () => press(page, key));
    // A hit and then a miss, by the mouse.
    await clickArea(page, 330, 198);
    await clickArea(page, 300, 250);
    const design = await areaPixels(page);
    const texts = (await view(page)).strip;
    expectSame(design, reference(actions), 'the design\'s picture before the mode');
    const credit = await page.evaluate(() => [...document.querySelectorAll('#Form .label')]
      .find((el) => el.textContent.trim() === 'Tanrelo')?.id);
    assert.ok(credit, 'the credit label');
    const creditDesign = await textColour(page, credit);
    assert.deepEqual(await mode(page), { on: false, pressed: 'false', areaTab: -1 }, 'the mode at the start');

    await toggle(page);
    assert.deepEqual(await mode(page), { on: true, pressed: 'true', areaTab: 0 }, 'the mode after its button');
    expectSame(await areaPixels(page), inContrast(reference(actions), stand), 'the picture in the contrast mode');
    assert.equal(await textColour(page, credit), stand.get(creditDesign).join(','), 'the credit in its stand-in');
    // The strip's point box is written in the red's stand-in, not the red.
    const strip = await page.evaluate(() => {
      const c = document.querySelector('canvas.strip');
      const d = c.getContext('2d').getImageData(0, 0, 210, 25).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add(`${d[i]},${d[i + 1]},${d[i + 2]}`);
      return [...seen];
    });
    assert.ok(strip.includes(stand.get(rgb('clRed').join(',')).join(',')), 'the point box in the red\'s stand-in');
    assert.ok(!strip.includes(rgb('clRed').join(',')), 'no design red left in the point box');
    expectEntry(await view(page), { selected: null, strip: texts }, 'the strip\'s texts in the mode');

    // The selected selector is told by a frame, not by its colour alone.
    await withFrame(page, () => press(page, 'SbnX1Zahyo'));
    const frames = await page.evaluate(() => [...document.querySelectorAll('.speed')]
      .map((el) => [el.getAttribute('aria-pressed'), getComputedStyle(el).boxShadow !== 'none']));
    for (const [pressed, framed] of frames) assert.equal(framed, pressed === 'true', 'a frame on the selected selector only');

    await toggle(page);
    assert.deepEqual(await mode(page), { on: false, pressed: 'false', areaTab: -1 }, 'the mode off again');
    expectSame(await areaPixels(page), design, 'the picture off the mode');
    assert.equal(await textColour(page, credit), creditDesign, 'the credit in the design\'s colour again');
    await expectNoProblems(page);
    await page.close();
  });

engineTest('in the accessible mode the worked example is done from the keyboard alone, its aim read out', async (ctx) => {
  const page = await ctx.open(LAPTOP);
  const { stand } = await colourTables(page);
  // The tab order from the zoom bar, where the page puts the focus first:
  // the design's, then the mode's button; in the mode, the drawing area
  // joins it after the form's keys.
  const first = await activeId(page);
  const tabOrder = async () => {
    await focus(page, first);
    const order = [first];
    for (let i = 0; i < 40; ++i) {
      await page.key('Tab');
      const id = await activeId(page);
      if (order.includes(id)) break;
      order.push(id);
      if (id === 'ContrastToggle') break;
    }
    return order;
  };
  const before = await tabOrder();
  assert.ok(!before.includes(DRAWING_ID), `the drawing area is out of the default tab order: ${before.join(' ')}`);
  for (const key of new Set(BY_KEYS)) assert.ok(before.includes(key), `${key} in the tab order`);

  await focus(page, 'ContrastToggle');
  await withFrame(page, () => page.key('Enter'));
  const inMode = await tabOrder();
  assert.deepEqual(inMode.filter((id) => id !== DRAWING_ID), before, 'the tab order, apart from the drawing area');
  assert.equal(inMode.indexOf(DRAWING_ID), inMode.indexOf('ContrastToggle') - 1, 'the drawing area before the mode\'s button');

  for (const key of BY_KEYS) {
    await focus(page, key);
    await withFrame(page, () => page.key('Enter'));
  }
  expectEntry(await view(page), { selected: null, labels: WORKED_LABELS }, 'the worked example');

  const said = () => page.evaluate(() => document.getElementById('AimText').textContent);
  const aim = () => page.evaluate(() => document.getElementById('Loupe').dataset.aim ?? null);
  await focus(page, DRAWING_ID);
  await waitFor(page, () => document.getElementById('AimText').textContent !== '', undefined, { what: 'the aim read out' });
  assert.equal(await said(), '照準 (0.00 , 0.00)', 'the aim at first');
  // The loupe is drawn at the next animation frame.
  await waitFor(page, () => document.getElementById('Loupe').dataset.aim === '330,330', undefined,
    { what: 'the loupe on the aim at the area\'s centre' });
  const frames = await frameCount(page);
  await page.keyDown('Shift');
  for (let i = 0; i < 13; ++i) await page.key('ArrowUp');
  await page.keyUp('Shift');
  await page.key('ArrowUp');
  await page.key('ArrowUp');
  await page.key('ArrowLeft');
  await page.key('ArrowRight');
  await settle(page);
  assert.equal(await said(), '照準 (0.00 , 4.00)', 'the aim after the arrows');
  assert.equal(await aim(), '330,198');
  assert.equal(await frameCount(page), frames, 'nothing placed while aiming');
  await withFrame(page, () => page.key('Enter'));
  expectEntry(await view(page), { selected: null, strip: ['点Ｐ (0.00 , 4.00)', '距離の和＝10.00 誤差＝0.00'] }, 'P placed by Enter');
  expectSame(await areaPixels(page), inContrast(reference([...BY_KEYS, 'click:330,198']), stand), 'the hit placed by Enter');
  // Space places as well, and the arrows stop at the area's edge.
  await page.keyDown('Shift');
  for (let i = 0; i < 40; ++i) await page.key('ArrowLeft');
  await page.keyUp('Shift');
  await settle(page);
  assert.equal(await aim(), '0,198', 'the aim stops at the left edge');
  await withFrame(page, () => page.key('Space'));
  expectSame(await areaPixels(page), inContrast(reference([...BY_KEYS, 'click:330,198', 'click:0,198']), stand),
    'the miss placed by Space');
  // Leaving the area hides the loupe.
  await focus(page, 'ContrastToggle');
  await waitFor(page, () => document.getElementById('Loupe').hidden, undefined, { what: 'the loupe hidden' });
  // The mode turned off while the area has the focus: the focus goes to
  // the mode's button, not to the page.
  await focus(page, DRAWING_ID);
  await toggle(page);
  assert.equal(await activeId(page), 'ContrastToggle', 'the focus after the mode went off on the area');
  assert.equal(await page.evaluate(() => document.getElementById('Loupe').hidden), true, 'the loupe after the mode');
  await expectNoProblems(page);
  await page.close();
});

engineTest('the keyboard\'s aim follows the zoom and the mouse, and an installed window\'s round takes the area',
  (engine) => ({ skip: (!engine.wheel || !engine.initScripts) && 'its driver sends no wheel, or runs no script first' }),
  async (ctx) => {
    const page = await ctx.newPage(LAPTOP);
    await page.addInitScript(installedWindowStandIn);
    await openTanrelo(page, ctx.url);
    await toggle(page);
    for (const key of BY_KEYS) await withFrame(page, () => press(page, key));
    const said = () => page.evaluate(() => document.getElementById('AimText').textContent);
    await focus(page, DRAWING_ID);
    await waitFor(page, () => document.getElementById('AimText').textContent !== '', undefined, { what: 'the aim read out' });
    assert.equal(await said(), '照準 (0.00 , 0.00)');
    await page.keyDown('Shift');
    for (let i = 0; i < 10; ++i) await page.key('ArrowUp');
    await page.keyUp('Shift');
    assert.equal(await said(), '照準 (0.00 , 3.03)', 'a hundred pixels up at the first zoom');
    // The wheel on the zoom bar leaves the focus on the area: what the aim
    // is on is said again at the new zoom.
    const bar = await boxOf(page, 'ScrollBar1');
    await withFrame(page, () => page.wheel(bar.x + bar.width / 2, bar.y + bar.height / 2, 100));
    assert.equal(await activeId(page), DRAWING_ID, 'the focus after the wheel');
    await waitFor(page, () => document.getElementById('AimText').textContent !== '照準 (0.00 , 3.03)', undefined,
      { what: 'the aim read again at the new zoom' });
    // A mouse press places P and the aim goes there.
    await clickArea(page, 300, 250);
    await waitFor(page, () => document.getElementById('Loupe').dataset.aim === '300,250', undefined,
      { what: 'the aim where the mouse placed P' });
    // The installed window's Tab round: the form, the area, the corner.
    await focus(page, 'BtnSai');
    const round = [];
    for (let i = 0; i < 5; ++i) {
      await page.key('Tab');
      round.push(await activeId(page));
    }
    assert.deepEqual(round, [DRAWING_ID, 'ContrastToggle', 'Statement', 'OtherPage', 'ScrollBar1'],
      'Tab past 再試行 in an installed window with the mode on');
    await expectNoProblems(page);
    await page.close();
  });

engineTest('the page takes the mode when the system asks for more contrast or forces its colours',
  (engine) => ({ skip: !engine.devtools && 'only Chromium\'s protocol emulates the system\'s contrast settings' }),
  async (ctx) => {
    for (const feature of [{ name: 'prefers-contrast', value: 'more' }, { name: 'forced-colors', value: 'active' }]) {
      const page = await ctx.newPage(LAPTOP);
      const cdp = await page.raw.createCDPSession();
      await cdp.send('Emulation.setEmulatedMedia', { features: [feature] });
      await page.goto(ctx.url);
      await waitFor(page, () => document.documentElement.classList.contains('contrast'), undefined,
        { what: `the mode for ${feature.name}` });
      // The colours come with the form's first paint; the area joins the
      // keyboard's round once the exercise is there.
      await ready(page);
      assert.deepEqual(await mode(page), { on: true, pressed: 'true', areaTab: 0 }, feature.name);
      // The selected selector keeps a frame, even where the system's colours
      // leave no shadow.
      const framed = await page.evaluate(() => {
        const el = document.querySelector('.speed[aria-pressed="true"]');
        const s = getComputedStyle(el);
        return s.boxShadow !== 'none' || s.outlineStyle !== 'none';
      });
      assert.equal(framed, true, `${feature.name}: a frame on the selected selector`);
      // The learner's choice outlasts the system's.
      await toggle(page);
      assert.equal((await mode(page)).on, false, `${feature.name}: turned off by the learner`);
      await cdp.send('Emulation.setEmulatedMedia', { features: [{ ...feature, value: feature.name === 'forced-colors' ? 'none' : 'no-preference' }] });
      await cdp.send('Emulation.setEmulatedMedia', { features: [feature] });
      await settle(page);
      assert.equal((await mode(page)).on, false, `${feature.name}: the learner's choice holds`);
      await cdp.detach();
      await page.close();
    }
  });
