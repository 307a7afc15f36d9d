// The page as it starts, the condition entry (selectors, keys, confirm with
// a field missing) and the quit key, in each engine.
import assert from 'node:assert/strict';

import {
  AREA, LABELS, START_POSITION, WORKED_EXAMPLE, activeId, clickArea, designControls, engineTest, expectEntry,
  expectNoProblems, expectPicture, focus, installedWindowStandIn, openTanrelo, position, press, pressAll, ready,
  settle, view, waitFor,
} from './harness.mjs';

const EMPTY_LABELS = ['', '', '', '', ''];

// The whole start state: X1 selected, labels and strip empty, the zoom at
// 51, the empty grid, nothing ended.
async function expectStartState(page, what) {
  expectEntry(await view(page), { selected: 'SbnX1Zahyo', labels: EMPTY_LABELS, strip: ['', ''], position: START_POSITION }, what);
  await expectPicture(page, [], what);
  assert.equal(await page.evaluate(() => {
    const el = document.getElementById('Ended');
    return el.hidden || getComputedStyle(el).display === 'none';
  }), true, `#Ended is hidden (${what})`);
}

engineTest('start-up: every control of the design, the zoom at 51, X1 selected, empty labels and the empty grid', async (ctx) => {
  const page = await ctx.open();
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');

  const controls = designControls();
  assert.ok(controls.length > 0, 'the design lists no controls');
  const shown = await page.evaluate((cs) => cs.map((c) => {
    const el = document.getElementById(c.name);
    if (!el) return null;
    return {
      tag: el.tagName,
      pressed: el.getAttribute('aria-pressed'),
      text: el.textContent.trim(),
      width: el.width,
      height: el.height,
      role: el.getAttribute('role'),
      min: el.getAttribute('aria-valuemin'),
      max: el.getAttribute('aria-valuemax'),
      now: el.getAttribute('aria-valuenow'),
      tabIndex: el.tabIndex,
      name: el.getAttribute('aria-label') || el.textContent.trim(),
      parts: ['left', 'right', 'thumb'].filter((p) => el.querySelector(`#${c.name}-${p}`)),
    };
  }), controls);
  assert.deepEqual(controls.filter((c, i) => !shown[i]).map((c) => c.name), [], 'controls of the design missing on the page');

  controls.forEach((c, i) => {
    const el = shown[i];
    switch (c.cls) {
      case 'tanrelo::PushButton':
        assert.equal(el.tag, 'BUTTON', c.name);
        assert.equal(el.pressed, null, `${c.name} is no toggle`);
        assert.equal(el.text, c.text.trim(), `${c.name}'s caption`);
        break;
      case 'tanrelo::SpeedButton':
        assert.equal(el.tag, 'BUTTON', c.name);
        assert.ok(['true', 'false'].includes(el.pressed), `${c.name} has aria-pressed`);
        assert.equal(el.text, c.text.trim(), `${c.name}'s caption`);
        break;
      case 'tanrelo::PaintBox':
        assert.deepEqual([el.tag, el.width, el.height], ['CANVAS', AREA, AREA], c.name);
        break;
      case 'tanrelo::ScrollBar':
        assert.deepEqual([el.role, el.min, el.max, el.now], ['scrollbar', '0', '100', String(START_POSITION)], c.name);
        assert.ok(el.tabIndex >= 0, `${c.name} takes the focus`);
        assert.deepEqual(el.parts, ['left', 'right', 'thumb'], `${c.name}'s arrows and thumb`);
        break;
      case 'QLabel':
        // Captions as designed; the entry labels start empty.
        if (!LABELS.includes(c.name)) assert.equal(el.text, c.text.trim(), `${c.name}'s text`);
        break;
      default:
        break;
    }
  });

  // A screen reader tells every selector, entry label and key apart by its
  // name, as on the desktop.
  const named = controls.map((c, i) => [c.name, shown[i].name]).filter(([, name]) => name !== '');
  const seen = new Map();
  for (const [control, name] of named) {
    assert.ok(!seen.has(name), `${control} and ${seen.get(name)} share the name ${name}`);
    seen.set(name, control);
  }
  assert.equal(seen.get('定点Ｆ１のX座標'), 'SbnX1Zahyo');
  assert.equal(seen.get('定点Ｆ２のY座標の入力欄'), 'LblY2Zahyo');

  await expectStartState(page, 'the start');
  await expectNoProblems(page);
  await page.close();
});

engineTest('the entry follows the selectors and the keys', async (ctx) => {
  const page = await ctx.open();
  // Each step from the state the one before left; a selector that is down
  // goes up when clicked again, and the point buttons select their X field.
  const steps = [
    { keys: ['SbnY1Zahyo'], selected: 'SbnY1Zahyo', labels: EMPTY_LABELS },
    { keys: ['SbnY1Zahyo'], selected: null, labels: EMPTY_LABELS },
    { keys: ['SbnF2Zahyo'], selected: 'SbnX2Zahyo', labels: EMPTY_LABELS },
    { keys: ['BtnMinus'], selected: 'SbnX2Zahyo', labels: ['', '', ' －', '', ''] },
    { keys: ['Btn07'], selected: 'SbnX2Zahyo', labels: ['', '', ' －７', '', ''] },
    { keys: ['SbnKyori', 'Btn05'], selected: 'SbnKyori', labels: ['', '', ' －７', '', ''] },  // no kind yet: no digit
    { keys: ['BtnKyoriSa', 'Btn00', 'Btn04', 'Btn02'], selected: 'SbnKyori', labels: ['', '', ' －７', '', ' 差＝４２'] },
    { keys: ['SbnF1Zahyo', 'Btn00'], selected: 'SbnX1Zahyo', labels: [' ０', '', ' －７', '', ' 差＝４２'] },
    { keys: ['BtnKesu'], selected: 'SbnX1Zahyo', labels: ['', '', ' －７', '', ' 差＝４２'] },
    { keys: ['BtnDot', 'BtnRoot', 'BtnPlus'], selected: 'SbnX1Zahyo', labels: ['', '', ' －７', '', ' 差＝４２'] },  // no handlers
  ];
  for (const step of steps) {
    await pressAll(page, step.keys);
    await settle(page);
    expectEntry(await view(page), step, step.keys.join(' '));
  }
  await expectPicture(page, [], 'after the entry alone');
  await expectNoProblems(page);
  await page.close();
});

// The selectors take no focus: a click on one leaves the keyboard where it
// was, so the zoom bar's keys still zoom and Enter or Space does not toggle
// the selector behind the learner's back.
engineTest('a click on a selector leaves the focus where it was', async (ctx) => {
  const page = await ctx.open();
  assert.equal(await activeId(page), 'ScrollBar1', 'the zoom bar has the focus at the start');
  await press(page, 'SbnY1Zahyo');
  assert.equal(await activeId(page), 'ScrollBar1');
  await page.key('ArrowRight');
  await settle(page);
  assert.equal(await position(page), START_POSITION + 1);
  await page.key('Enter');
  await page.key('Space');
  await settle(page);
  expectEntry(await view(page), { selected: 'SbnY1Zahyo', labels: EMPTY_LABELS, strip: ['', ''], position: START_POSITION + 1 },
    'after Enter and Space');
  await expectNoProblems(page);
});

engineTest('confirm with a condition missing selects the first one missing and draws nothing', async (ctx) => {
  const page = await ctx.open();
  const F1 = ['Btn04', 'SbnY1Zahyo', 'Btn01'];
  const F2 = ['SbnX2Zahyo', 'BtnMinus', 'Btn05', 'SbnY2Zahyo', 'Btn02'];
  const cases = [
    { name: 'nothing typed', keys: [], selected: 'SbnX1Zahyo', labels: EMPTY_LABELS },
    { name: 'F1 x only', keys: ['Btn04'], selected: 'SbnY1Zahyo', labels: [' ４', '', '', '', ''] },
    { name: 'F1 only', keys: F1, selected: 'SbnX2Zahyo', labels: [' ４', ' １', '', '', ''] },
    { name: 'a minus alone', keys: [...F1, 'SbnX2Zahyo', 'BtnMinus'], selected: 'SbnX2Zahyo', labels: [' ４', ' １', ' －', '', ''] },
    { name: 'F1 and F2', keys: [...F1, ...F2], selected: 'SbnKyori', labels: [' ４', ' １', ' －５', ' ２', ''] },
    { name: 'the kind without a digit', keys: [...F1, ...F2, 'SbnKyori', 'BtnKyoriWa'], selected: 'SbnKyori', labels: [' ４', ' １', ' －５', ' ２', ' 和＝'] },
    { name: 'F1 x cancelled', keys: [...F1, ...F2, 'SbnX1Zahyo', 'BtnKesu'], selected: 'SbnX1Zahyo', labels: ['', ' １', ' －５', ' ２', ''] },
  ];
  for (const c of cases) {
    await page.reload();
    await ready(page);
    await pressAll(page, c.keys);
    await press(page, 'BtnKettei');
    await settle(page);
    expectEntry(await view(page), { selected: c.selected, labels: c.labels, strip: ['', ''] }, c.name);
    await expectPicture(page, [], c.name);
  }
  await expectNoProblems(page);
  await page.close();
});

engineTest('終わる in a tab shows that the exercise ended, and #Restart gives a fresh start', async (ctx) => {
  const page = await ctx.open();
  // Something to forget: conditions, a hit, another zoom.
  await pressAll(page, WORKED_EXAMPLE);
  await clickArea(page, 330, 330);
  await focus(page, 'ScrollBar1');
  await page.key('End');
  await settle(page);

  await press(page, 'BtnSyuryo');
  await waitFor(page, () => {
    const el = document.getElementById('Ended');
    return !el.hidden && getComputedStyle(el).display !== 'none' && el.getBoundingClientRect().width > 0;
  }, undefined, { what: '#Ended' });
  assert.equal(await page.evaluate(() => document.getElementById('Restart').tagName), 'BUTTON');

  // The restart may build the page afresh or reset it in place (press()
  // checks that #Restart is shown).
  await press(page, 'Restart');
  await waitFor(page, () => document.getElementById('Ended')?.hidden === true && window.tanreloReady instanceof Promise,
    undefined, { what: 'the restart' });
  await ready(page);
  await settle(page);
  await expectStartState(page, 'after restart');
  await expectNoProblems(page);
  await page.close();
});

engineTest('終わる in an installed app window closes the window', async (ctx) => {
  const page = await ctx.newPage();
  // A headless tab cannot be an installed app's window, and the protocol
  // emulates no display mode: the page is told so through matchMedia, and
  // window.close is counted instead of run. Where no script can run before
  // the page's own, the stand-in comes after the start, before 終わる asks.
  const standIn = installedWindowStandIn;
  if (ctx.engine.initScripts) await page.addInitScript(standIn);
  await openTanrelo(page, ctx.url);
  if (!ctx.engine.initScripts) await page.evaluate(standIn);
  await press(page, 'BtnSyuryo');
  await waitFor(page, () => window.closeCalls > 0, undefined, { what: 'window.close' });
  await expectNoProblems(page);
  await page.close();
});
