// Joining a class by its code, without a browser: what a learner types read
// as a code, the code in the page's address, the server's refusals told from
// other answers, and the class's line once the class is over. The module is
// imported directly; these parts of it touch no page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { classInAddress, classLine, classRoutes, readCode, readRefusal } from '../page/classroom.js';

test('what a learner types is a code once upper-cased, without spaces and hyphens, or is none', () => {
  for (const [typed, code] of [
    ['ACDEFG', 'ACDEFG'],
    ['acdefg', 'ACDEFG'],
    ['  xy3 479 ', 'XY3479'],
    ['KMN-PRT', 'KMNPRT'],
    ['k-m-n p-r-t', 'KMNPRT'],
    ['ＡＣＤ－ＥＦＧ', 'ACDEFG'],       // typed full-width, with a full-width hyphen
    ['ACD\u3000EFG', 'ACDEFG'],         // an ideographic space
    ['ACD\u2212EFG', 'ACDEFG'],         // a minus sign
    ['ACDーEFG', 'ACDEFG'],             // the long vowel mark an input method gives for '-'
    ['ACD\u2010EFG', 'ACDEFG'],         // a hyphen
    ['ACDEF', null],                    // five
    ['ACDEFGH', null],                  // seven
    ['ACDEF0', null],                   // no 0 (O), 1 (I, L), 2 (Z), 5 (S), 8 (B), U/V
    ['OACDEF', null], ['ACDEF1', null], ['ACDEF2', null], ['ACDEF5', null], ['ACDEF8', null],
    ['BACDEF', null], ['IACDEF', null], ['LACDEF', null], ['QACDEF', null], ['SACDEF', null],
    ['UACDEF', null], ['VACDEF', null], ['ZACDEF', null],
    ['ACD_EF', null], ['ACD.EF', null], ['ACD/EFG', null],
    ['', null], [null, null], [undefined, null],
    ['アイウエオカ', null],
  ]) {
    assert.equal(readCode(typed), code, `typed ${JSON.stringify(typed)}`);
  }
});

test('the address names a class by #class=, as it is written there', () => {
  for (const [hash, written] of [
    ['#class=ACDEFG', 'ACDEFG'],
    ['#class=acd-efg', 'acd-efg'],
    ['class=XY3479', 'XY3479'],
    ['#other=1&class=KMNPRT', 'KMNPRT'],
    ['#class=', ''],
    ['#code=ACDEFG', null],
    ['', null],
    ['#', null],
  ]) {
    assert.equal(classInAddress(hash), written, `hash ${JSON.stringify(hash)}`);
  }
});

test('a class\'s routes carry its code; the server\'s own class has the routes without one', () => {
  assert.deepEqual(classRoutes('ACDEFG'), { task: '/class/ACDEFG/task', hits: '/class/ACDEFG/hits' });
  assert.deepEqual(classRoutes(null), { task: '/class/task', hits: '/class/hits' });
});

test('only the class server\'s own refusals are refusals', () => {
  for (const [status, body, refused] of [
    [404, { refused: 'code' }, 'code'],
    [410, { refused: 'closed' }, 'closed'],
    [429, { refused: 'rate' }, 'rate'],
    [404, null, null],                     // a static server's 404
    [404, 'Not Found', null],
    [404, { refused: 'closed' }, null],
    [410, null, null],
    [429, null, null],
    [409, { refused: 'paused' }, null],    // a hit of a paused class: the class goes on
    [200, { refused: 'code' }, null],
    [500, { refused: 'code' }, null],
  ]) {
    assert.equal(readRefusal(status, body), refused, `${status} ${JSON.stringify(body)}`);
  }
});

test('a class that is over says so on its line, whatever else it had to say', () => {
  const line = { yours: 3, differs: false, paused: false, waiting: 0, offline: false };
  assert.equal(classLine(line), 'クラス　あなたの点 3');
  assert.equal(classLine({ ...line, ended: true }), 'クラスは終わりました');
  assert.equal(classLine({ ...line, offline: true, waiting: 2, paused: true, ended: true }), 'クラスは終わりました');
});
