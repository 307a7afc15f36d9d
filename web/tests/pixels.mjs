// The drawing area's pixels: read from the page, the native reference tool's
// picture for the same inputs, and their comparison, byte for byte.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { AREA, DRAWING_ID } from './design.mjs';
import { withFrame } from './page.mjs';

// ---- the drawing area's pixels ----

// The drawing area's pixels as RGB, row by row.
export async function areaPixels(page) {
  const got = await page.evaluate((id) => {
    const c = document.getElementById(id);
    let g = c.getContext('2d');
    if (!g) {  // drawn some other way: copied as shown
      const copy = document.createElement('canvas');
      copy.width = c.width;
      copy.height = c.height;
      g = copy.getContext('2d');
      g.drawImage(c, 0, 0);
    }
    const rgba = g.getImageData(0, 0, c.width, c.height).data;
    const rgb = new Uint8Array(c.width * c.height * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgb[j] = rgba[i];
      rgb[j + 1] = rgba[i + 1];
      rgb[j + 2] = rgba[i + 2];
    }
    let s = '';
    for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(s) };
  }, DRAWING_ID);
  assert.deepEqual([got.width, got.height], [AREA, AREA], 'the drawing area\'s canvas size');
  return Buffer.from(got.data, 'base64');
}

const referenceCache = new Map();

// The reference tool's picture after the actions (see Reference.cpp).
export function reference(actions) {
  const key = actions.join(' ');
  if (!referenceCache.has(key)) {
    const tool = process.env.TANRELO_WEB_REFERENCE;
    assert.ok(tool, 'TANRELO_WEB_REFERENCE (the web_reference tool) is not set');
    const rgb = execFileSync(tool, ['-', ...actions], { maxBuffer: AREA * AREA * 3 + 1024 });
    assert.equal(rgb.length, AREA * AREA * 3, 'the reference picture\'s size');
    referenceCache.set(key, rgb);
  }
  return referenceCache.get(key);
}

let artifactCount = 0;

// The page's drawing area must equal the reference picture after the
// actions, byte for byte. A difference is described (how many pixels, where,
// the first few) and both pictures are kept as PPM files.
export async function expectPicture(page, actions, what) {
  const got = await areaPixels(page);
  const want = reference(actions);
  if (got.equals(want)) return;
  let count = 0;
  let box = null;
  const first = [];
  for (let i = 0; i < want.length; i += 3) {
    if (got[i] === want[i] && got[i + 1] === want[i + 1] && got[i + 2] === want[i + 2]) continue;
    const p = i / 3;
    const x = p % AREA;
    const y = Math.floor(p / AREA);
    ++count;
    box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)] : [x, y, x, y];
    if (first.length < 6) first.push(`(${x},${y}) page ${got.subarray(i, i + 3).join(',')} reference ${want.subarray(i, i + 3).join(',')}`);
  }
  const dir = process.env.TANRELO_WEB_ARTIFACTS || path.join(os.tmpdir(), 'tanrelo-web-tests');
  fs.mkdirSync(dir, { recursive: true });
  const stem = path.join(dir, `${process.pid}-${++artifactCount}`);
  const header = Buffer.from(`P6\n${AREA} ${AREA}\n255\n`);
  fs.writeFileSync(`${stem}-page.ppm`, Buffer.concat([header, got]));
  fs.writeFileSync(`${stem}-reference.ppm`, Buffer.concat([header, want]));
  assert.fail(`${what}: the drawing area differs from the reference in ${count} pixels, within (${box.join(',')}); `
    + `${first.join('; ')}. Actions: ${actions.join(' ')}. Pictures: ${stem}-page.ppm, ${stem}-reference.ppm`);
}

// No script error, console error or policy violation so far.
export async function expectNoProblems(page) {
  assert.deepEqual(await page.problems(), [], 'problems reported by the page');
}

// ---- taps on the drawing area at any scale ----

// Presses the drawing area as near design pixel (x, y) as whole CSS pixels
// allow, waits for its frame and returns the design pixel pressed: the one
// the page must have placed P on, floor((point - area's origin) / scale).
export async function pressAreaNear(page, x, y, { touch = false } = {}) {
  const box = await page.evaluate((id) => {
    // The drawing area is on the page's first screen in every arrangement;
    // a page scrolled by a fraction of a pixel would move the finger.
    window.scrollTo(0, 0);
    const el = document.getElementById(id);
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / el.width };
  }, DRAWING_ID);
  // A whole CSS pixel clear of the design pixel's edges, of (x, y) or the
  // nearest design pixel that has one: the page and the test need not agree
  // on the last bit of the scale.
  const near = (origin, d) => {
    const margin = Math.min(0.1, box.scale / 4);
    for (const o of [0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6, 7, -7, 8, -8, 9, -9, 10, -10]) {
      const a = origin + (d + o) * box.scale;
      const p = Math.ceil(a + margin);
      if (p < a + box.scale - margin) return p;
    }
    return Math.round(origin + (d + 0.5) * box.scale);
  };
  const px = near(box.left, x);
  const py = near(box.top, y);
  const pressed = [Math.floor((px - box.left) / box.scale), Math.floor((py - box.top) / box.scale)];
  await withFrame(page, () => (touch ? page.tap(px, py) : page.click(px, py)));
  return pressed;
}

// After a press near design pixel `at` (pressAreaNear's answer): the page's
// picture must equal the reference for a press on that pixel or, where a CSS
// pixel spans more than one design pixel and the browser rounds the finger's
// place its own way, on one next to it. Returns the pixel it matched.
export async function expectPictureNear(page, actions, [x, y], what) {
  const scale = await page.evaluate((id) => {
    const el = document.getElementById(id);
    return el.getBoundingClientRect().width / el.width;
  }, DRAWING_ID);
  if (scale < 1) {
    const got = await areaPixels(page);
    for (const [dx, dy] of [[0, 0], [1, 0], [-1, 0], [0, 1], [0, -1], [1, 1], [1, -1], [-1, 1], [-1, -1]]) {
      const at = [x + dx, y + dy];
      if (got.equals(reference([...actions, `click:${at[0]},${at[1]}`]))) return at;
    }
  }
  await expectPicture(page, [...actions, `click:${x},${y}`], what);
  return [x, y];
}

