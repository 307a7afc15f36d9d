// The browser tests' facts: the page's control table as the build wrote it
// from the window's design (web/make/make_page.py), and the design itself.
// The form's size, the drawing area's, the zoom bar's start, the controls'
// ids by their role, the selectors and entry labels in the model's order and
// the named colours are read from the table, not typed again here.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SOURCE_ROOT = path.resolve(here, '..', '..');
const DESIGN = path.join(SOURCE_ROOT, 'window', 'Quorvelsrc.ui');

// A form's control table as the build wrote it into the served folder
// (controls.js the first form's, directrix_controls.js the second's).
export function readDesignTable(file = 'controls.js') {
  const dir = process.env.TANRELO_WEB_DIR;
  if (!dir) return null;
  const text = fs.readFileSync(path.join(dir, file), 'utf8');
  const m = /window\.TanreloDesign = ([^]*);\s*$/.exec(text);
  assert.ok(m, `${dir}/${file} does not set window.TanreloDesign`);
  return JSON.parse(m[1]);
}
export const TABLE = readDesignTable();

// The one control of a role in the table.
export function controlOf(role) {
  const all = [];
  const walk = (c) => {
    all.push(c);
    for (const ch of c.children || []) walk(ch);
  };
  walk(TABLE.surface);
  const found = all.filter((c) => c.role === role);
  assert.equal(found.length, 1, `the control table's controls of role ${role}`);
  return found[0];
}

export const DRAWING_ID = TABLE && controlOf('drawing').name;   // the drawing area's element
export const ZOOM_ID = TABLE && controlOf('zoom').name;         // the zoom scroll bar's element
export const AREA = TABLE && controlOf('drawing').w;            // the drawing area, square
export const FORM = TABLE && { w: TABLE.surface.w, h: TABLE.surface.h };  // the form's design size
export const START_POSITION = TABLE && controlOf('zoom').value;  // the zoom scroll bar at the start
export const WAIT_MS = 20000;                     // for anything the page does by itself
export const TEST_TIMEOUT_MS = 300000;            // for one test in one engine

export const SELECTORS = TABLE?.speedButtons;   // the selectors, a selected one's caption red, the others' maroon
export const LABELS = TABLE?.entryLabels;        // the entry's five labels
export const RED = TABLE?.colors.clRed;
export const MAROON = TABLE?.colors.clMaroon;

// The worked example: F1 (-3, 0), F2 (3, 0), the sum 10, confirmed.
export const WORKED_EXAMPLE = ['BtnMinus', 'Btn03', 'SbnY1Zahyo', 'Btn00', 'SbnX2Zahyo', 'Btn03', 'SbnY2Zahyo', 'Btn00',
  'SbnKyori', 'BtnKyoriWa', 'Btn01', 'Btn00', 'BtnKettei'];
export const WORKED_LABELS = [' －３', ' ０', ' ３', ' ０', ' 和＝１０'];

// ---- the design ----

// The controls of the window's design: every widget on the form's client
// area, with its class and caption, in the design's order.
export function designControls() {
  const xml = fs.readFileSync(DESIGN, 'utf8');
  const token = /<widget\s+class="([^"]*)"\s+name="([^"]*)"\s*>|<\/widget>|<property\s+name="text"\s*>\s*<string[^>]*>([^<]*)<\/string>/g;
  const stack = [];
  const controls = [];
  for (const m of xml.matchAll(token)) {
    if (m[0].startsWith('</')) {
      stack.pop();
    } else if (m[1] !== undefined) {
      const w = { cls: m[1], name: m[2], text: '', inClient: stack.some((p) => p.name === 'ClientArea') };
      stack.push(w);
      if (w.inClient) controls.push(w);
    } else if (stack.length > 0) {
      stack[stack.length - 1].text = unescapeXml(m[3]);
    }
  }
  assert.equal(stack.length, 0, 'the design\'s widgets are not balanced');
  return controls;
}

function unescapeXml(s) {
  return s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, '\'').replace(/&amp;/g, '&');
}
