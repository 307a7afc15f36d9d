// The page's accessibility as axe-core judges it (WCAG 2.0, 2.1 and 2.2 at
// levels A and AA, and axe's best practices), in Chromium: both exercises on
// every screen of PROFILES, at the start, with the worked example entered,
// with a hit and a miss shown and with the update notice up, and the
// folder's index.html opened from disk. Every finding must be in ACCEPTED
// below; an accepted entry that no check met any more is said at the end, so
// that it can go. In the contrast mode, which the page takes when the system
// asks for more contrast, no colour-contrast finding is accepted at all.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  WORKED_EXAMPLE, clickArea, engineTest, expectNoProblems, openTanrelo, press, pressAll, waitFor, withFrame,
} from './harness.mjs';
import { PROFILES } from './profiles.mjs';

// ---- what is accepted ----

// The states each exercise is checked in, and the folder opened from disk.
const START = 'the start';
const WORKED = 'the worked example entered';
const HIT = 'a hit shown';
const MISS = 'a miss shown';
const UPDATE = 'the update notice';
const FROM_DISK = 'opened from disk';
const AIMING = 'the keyboard aiming (contrast mode)';
const STATEMENT = 'the accessibility statement';

// Findings the page is known to have and keeps, each with why: the design's
// own colours, which the page shows unless the accessible mode is on.
//   rule      axe's rule id
//   target    a CSS selector the element found matches, or a RegExp that
//             axe's own selector for it (its target, joined by spaces) matches
//   pages     the pages it applies to (all when absent)
//   states    the states above it applies to (all when absent)
//   profiles  the names of the screens of PROFILES it applies to (all when absent)
// A colour-contrast entry never applies in the contrast mode.
const ACCEPTED = [
  {
    rule: 'color-contrast', target: '#Label1', states: [START, WORKED, HIT, MISS, UPDATE],
    reason: 'the credit\'s teal on the form\'s green (3.23:1) is the design\'s colour, kept by default (the contrast mode\'s stand-in passes)',
  },
  {
    rule: 'color-contrast', target: '#GroupBox2-title', states: [START, WORKED, HIT, MISS, UPDATE],
    reason: 'the conditions group\'s red title on the form\'s green (2.71:1) is the design\'s colour, kept by default (the contrast mode\'s stand-in passes)',
  },
  {
    rule: 'color-contrast', target: '#StaticText1, #StaticText2, #StaticText3', states: [START, WORKED, HIT, MISS, UPDATE],
    reason: 'the task\'s fuchsia sentence on the form\'s green (2.12:1) is the design\'s colour, kept by default (the contrast mode\'s stand-in passes)',
  },
  {
    rule: 'color-contrast', target: 'button[aria-pressed="true"]', states: [START],
    reason: 'the selected selector\'s red caption on its grey face (2.64:1) is the design\'s colour, kept by default (the contrast mode\'s stand-in passes)',
  },
  {
    rule: 'color-contrast', target: '#Form [role="textbox"]', states: [WORKED, HIT, MISS, UPDATE],
    reason: 'the entry fields\' red figures on their cream face (3.92:1) are the design\'s colours, kept by default (the contrast mode\'s stand-in passes)',
  },
];

// ---- the check ----

const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];

const modules = process.env.TANRELO_WEB_NODE_MODULES;
const require = createRequire(modules ? path.join(path.dirname(path.resolve(modules)), 'index.js') : import.meta.url);
const AXE_SOURCE = require('axe-core').source;

// The exercises, each with its worked example, a press on its curve and one
// beside it (design pixels of the drawing area at the start's zoom).
const EXERCISES = [
  { page: 'index.html', worked: WORKED_EXAMPLE, hit: [330, 198], miss: [330, 210] },  // (0, 4) on the ellipse
  {
    page: 'directrix.html',  // F (0, 2), ℓ: y＝−2, e＝1, and (4, 2) on the parabola
    worked: ['Btn00', 'SbnYZahyo', 'Btn02', 'SbnSen', 'BtnSenY', 'BtnMinus', 'Btn02', 'SbnRisinritu', 'Btn01', 'BtnKettei'],
    hit: [462, 264],
    miss: [462, 280],
  },
];

const CHROMIUM_ONLY = (engine) => (engine.name === 'chromium' ? {}
  : { skip: 'the accessibility check runs in Chromium alone: the page\'s markup and styles are the same everywhere' });

const matched = new Array(ACCEPTED.length).fill(0);
const applied = new Array(ACCEPTED.length).fill(false);
const started = Date.now();
let checks = 0;

function applies(entry, where) {
  if (entry.pages && !entry.pages.includes(where.page)) return false;
  if (entry.states && !entry.states.includes(where.state)) return false;
  if (entry.profiles && !entry.profiles.includes(where.profile)) return false;
  return !(where.contrast && entry.rule === 'color-contrast');
}

// axe-core put into the page as the text of its script, through the
// DevTools protocol's evaluation (puppeteer's evaluate of a string). What the
// protocol evaluates is not held to the page's Content-Security-Policy, so
// the policy stays as strict as a learner's browser has it: a <script> added
// to the page would be refused by it, and Page.setBypassCSP would switch the
// policy off for the whole page, the page's own scripts included, so that a
// violation of the page's own would go unseen.
async function injectAxe(page) {
  if (await page.evaluate(() => typeof window.axe === 'object')) return;
  await page.raw.evaluate(AXE_SOURCE);
  // A single character is text here too: a key's digit, an entry's figure.
  // (axe leaves it unjudged by default.) The check's options are replaced
  // whole, so its others are given again.
  await page.evaluate(() => {
    const options = { ...window.axe._audit.checks['color-contrast'].options, ignoreLength: true };
    window.axe.configure({ checks: [{ id: 'color-contrast', options }] });
  });
}

// Runs axe on the page as it is now and returns its findings, one per
// element, with the accepted entries whose selector the element matches.
async function audit(page) {
  await injectAxe(page);
  ++checks;
  return page.evaluate(async ({ tags, selectors }) => {
    const results = await window.axe.run(document, {
      runOnly: { type: 'tag', values: tags },
      resultTypes: ['violations'],
    });
    const found = [];
    for (const v of results.violations) {
      for (const node of v.nodes) {
        const el = node.target.length === 1 ? document.querySelector(node.target[0]) : null;
        const data = node.any.find((c) => c.data && c.data.contrastRatio !== undefined)?.data;
        found.push({
          rule: v.id,
          impact: node.impact ?? v.impact,
          help: v.help,
          target: node.target.join(' '),
          summary: (node.failureSummary ?? '').replace(/\s+/g, ' ').trim(),
          contrast: data && {
            fg: data.fgColor, bg: data.bgColor, ratio: data.contrastRatio, expected: data.expectedContrastRatio,
            size: data.fontSize, weight: data.fontWeight,
          },
          matches: selectors.map((s) => Boolean(s && el && el.matches(s))),
        });
      }
    }
    return found;
  }, { tags: TAGS, selectors: ACCEPTED.map((e) => (typeof e.target === 'string' ? e.target : null)) });
}

// Sorts each finding at `where` into accepted (counted against its entry)
// or not (added to `unaccepted`).
function sort(findings, where, unaccepted) {
  ACCEPTED.forEach((entry, i) => { if (applies(entry, where)) applied[i] = true; });
  for (const f of findings) {
    const i = ACCEPTED.findIndex((entry, k) => entry.rule === f.rule && applies(entry, where)
      && (typeof entry.target === 'string' ? f.matches[k] : entry.target.test(f.target)));
    if (i >= 0) {
      matched[i] += 1;
      continue;
    }
    const key = `${f.rule} ${f.target} ${f.summary} ${f.contrast ? JSON.stringify(f.contrast) : ''}`;
    const seen = unaccepted.get(key) ?? { finding: f, where: new Map() };
    const states = seen.where.get(where.page) ?? [];
    seen.where.set(where.page, [...states, where.state]);
    unaccepted.set(key, seen);
  }
}

function describe(unaccepted, profile, contrast) {
  return [...unaccepted.values()].map(({ finding: f, where }) => {
    const lines = [`${f.rule} (${f.impact}) on ${f.target}: ${f.help}`, `  ${f.summary}`];
    if (f.contrast) {
      lines.push(`  colours ${f.contrast.fg} on ${f.contrast.bg}: ${f.contrast.ratio}:1, needs ${f.contrast.expected} `
        + `(${f.contrast.size}, ${f.contrast.weight})`);
    }
    const states = [...where].map(([page, list]) => `${page} (${list.join(', ')})`);
    lines.push(`  on ${profile}${contrast ? ' in the contrast mode' : ''}: ${states.join('; ')}`);
    return lines.join('\n');
  }).join('\n');
}

const strip = (page) => page.evaluate(() => document.getElementById('StripResult').textContent);

// Brings up the update notice as the page shows it when a new build is
// ready, checks, and puts it away again.
async function withUpdateNotice(page, check) {
  await page.evaluate(() => { document.getElementById('Update').hidden = false; });
  await check();
  await page.evaluate(() => { document.getElementById('Update').hidden = true; });
}

// Every state of both exercises and the folder opened from disk, on one
// screen, in one page; the findings none of ACCEPTED covers.
async function checkProfile(ctx, t, profile, { contrast }) {
  const viewport = { width: profile.width, height: profile.height, hasTouch: profile.touch };
  const touch = profile.touch && ctx.engine.taps;
  const page = await ctx.newPage(viewport);
  // puppeteer's emulateMediaFeatures knows no prefers-contrast; Chromium's
  // protocol does, for as long as the session that asked stays open.
  const cdp = contrast ? await page.raw.createCDPSession() : null;
  if (cdp) await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-contrast', value: 'more' }] });
  const unaccepted = new Map();
  const check = async (where) => sort(await audit(page), { profile: profile.name, contrast, ...where }, unaccepted);
  const t0 = Date.now();
  const checksBefore = checks;
  try {
    for (const ex of EXERCISES) {
      await openTanrelo(page, new URL(ex.page, ctx.url).href);
      if (contrast) {
        assert.equal(await page.evaluate(() => matchMedia('(prefers-contrast: more)').matches), true,
          'the system asks for more contrast');
        assert.equal(await page.evaluate(() => document.documentElement.classList.contains('contrast')), true,
          'the page took its contrast mode');
      }
      const layout = await page.evaluate(() => (document.documentElement.classList.contains('upright') ? 'upright' : 'sideways'));
      const at = (state) => ({ page: ex.page, state });
      await check(at(START));
      await pressAll(page, ex.worked.slice(0, -1), { touch });
      await withFrame(page, () => press(page, ex.worked[ex.worked.length - 1], { touch }));
      await check(at(WORKED));
      // P by the mouse, which Chromium puts between whole CSS pixels, so
      // that the hit is on its design pixel on every screen (a finger lands
      // on whole CSS pixels, and on a phone a CSS pixel spans more than one
      // design pixel). The drawing area is on the first screen of every
      // arrangement; the keys pressed last may have scrolled it away.
      await page.evaluate(() => window.scrollTo(0, 0));
      await clickArea(page, ...ex.hit);
      const hitStrip = await strip(page);
      assert.match(hitStrip, /誤差＝0\.00$/, `${ex.page}: the hit`);
      await check(at(HIT));
      await clickArea(page, ...ex.miss);
      const missStrip = await strip(page);
      assert.doesNotMatch(missStrip, /誤差＝0\.00$/, `${ex.page}: the miss`);
      await check(at(MISS));
      await withUpdateNotice(page, () => check(at(UPDATE)));
      if (contrast) {
        // The keyboard's aim: the area in the tab order, its loupe up.
        await page.evaluate(() => document.querySelector('canvas.paint').focus());
        await waitFor(page, () => !document.getElementById('Loupe').hidden, undefined, { what: 'the keyboard\'s loupe' });
        await check(at(AIMING));
      }
      await expectNoProblems(page);
      t.diagnostic(`${ex.page} on ${profile.name} (${layout}): the hit ${hitStrip}; the miss ${missStrip}`);
    }
    await page.goto(pathToFileURL(path.join(process.env.TANRELO_WEB_DIR, 'index.html')).href);
    await waitFor(page, () => {
      const el = document.getElementById('FromDisk');
      return el && !el.hidden && el.getBoundingClientRect().height > 0;
    }, undefined, { what: 'the message for a page opened from disk' });
    await check({ page: 'index.html', state: FROM_DISK });
    await page.goto(new URL('accessibility.html', ctx.url).href);
    await check({ page: 'accessibility.html', state: STATEMENT });
  } finally {
    await cdp?.detach();
    await page.close();
  }
  t.diagnostic(`${profile.name}: ${checks - checksBefore} checks in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  if (unaccepted.size > 0) {
    assert.fail(`axe-core's findings that ACCEPTED does not list:\n${describe(unaccepted, profile.name, contrast)}`);
  }
}

for (const profile of PROFILES) {
  engineTest(`axe: on ${profile.name}, both exercises in every state and the folder from disk find only what is accepted`,
    CHROMIUM_ONLY, (ctx, t) => checkProfile(ctx, t, profile, { contrast: false }));
}

for (const profile of PROFILES) {
  engineTest(`axe in the contrast mode: on ${profile.name}, no colour-contrast finding and only what is accepted`,
    CHROMIUM_ONLY, (ctx, t) => checkProfile(ctx, t, profile, { contrast: true }));
}

// What the table accepts that no check found: the page no longer has it,
// and the entry can go.
after(() => {
  const stale = ACCEPTED.filter((entry, i) => applied[i] && matched[i] === 0);
  for (const entry of stale) {
    console.log(`axe: accepted but not found any more: ${entry.rule} on ${entry.target} (${entry.reason})`);
  }
  if (checks > 0) console.log(`axe: ${checks} checks in ${((Date.now() - started) / 1000).toFixed(0)} s`);
});
