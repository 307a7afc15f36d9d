'use strict';

// The teacher's view of a class, for the projector: the class's picture as
// the class server draws it, how many learners and points it has, the task,
// the code and the QR code learners join by, and the teacher's actions.
//
// The class's secret key comes in the address's fragment
// (#code=CODE&key=KEY, or #key=KEY alone for the class of the computer the
// server runs on), which no server sees; the view takes it out of the
// address bar at once and keeps it for this tab only (sessionStorage), so
// that a reload still works. Opened without one, the view asks the server
// for its own class (which it gives only to its own computer), or else
// offers to open a class with the teacher's pass. Every request carries the
// key as a bearer token. The picture is the server's own PNG, drawn 1:1 on
// the canvas and scaled up crisply by the style; it is fetched again
// whenever the live stream says the view changed, never more than one fetch
// at a time, and always the newest state last.

const RETRY_MS = [250, 500, 1000, 2000, 4000];
const CODE = /^[ACDEFGHJKMNPRTWXY34679]{6}$/;
const KEPT = 'tanrelo-teacher';  // this tab's class: { code, key }

let code = '';   // the class's join code; '' for the server's own class by its old routes
let key = '';
let routes = 'class/teacher/';

const $ = (id) => document.getElementById(id);

// The zoom bar's spans (its positions 0..100 as the exercise maps them), from
// the narrowest view to the widest.
const SPANS = [...new Set(Array.from({ length: 101 }, (_, p) => Math.round((50 - p) * 8 / 25) + 20))]
  .sort((a, b) => a - b);

class Refused extends Error {
  constructor(status) {
    super(`HTTP ${status}`);
    this.status = status;
  }
}

// A request of the class's teacher: path is the route under the class's
// teacher routes.
async function request(path, { method = 'GET', body, signal } = {}) {
  const headers = { Authorization: `Bearer ${key}` };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const response = await fetch(routes + path, {
    method, headers, body: body === undefined ? undefined : JSON.stringify(body), cache: 'no-store', signal,
  });
  if (!response.ok) throw new Refused(response.status);
  return response;
}

// Not opened with the teacher's key, or not from the class server: the one
// sentence saying how to open the view, and nothing else.
function showHowToOpen() {
  $('Class').hidden = true;
  $('TaskForm').hidden = true;
  $('OpenForm').hidden = true;
  $('NoKey').hidden = false;
  stopped = true;
  forget();
}

// ---- the class's key ----

function kept() {
  try {
    const k = JSON.parse(sessionStorage.getItem(KEPT));
    return k && typeof k.code === 'string' && typeof k.key === 'string' && k.key ? k : null;
  } catch {
    return null;
  }
}

function keep() {
  try {
    sessionStorage.setItem(KEPT, JSON.stringify({ code, key }));
  } catch {
    // A tab that keeps nothing works until it is reloaded.
  }
}

function forget() {
  try {
    sessionStorage.removeItem(KEPT);
  } catch {
    // Nothing was kept.
  }
}

// The address bar shows the class's code, never its key.
function showAddress() {
  const address = `${location.pathname}${location.search}${code ? `#code=${code}` : ''}`;
  if (`${location.pathname}${location.search}${location.hash}` !== address) history.replaceState(null, '', address);
}

// The class the view was opened for: its code and key from the address or
// from this tab's keeping, or null when it has no key for it.
function classOfAddress() {
  const address = new URLSearchParams(location.hash.slice(1));
  const named = (address.get('code') ?? '').toUpperCase();
  const given = address.get('key');
  const c = CODE.test(named) ? named : '';
  if (given !== null) {
    // A key in the address is taken out of it at once.
    code = c;
    showAddress();
    return given && /^[\x21-\x7e]+$/.test(given) ? { code: c, key: given } : null;
  }
  const k = kept();
  return k && (k.code === c || (!address.has('code') && !k.code)) ? k : null;
}

// Starts the view of the class with this code and key. A key the class
// refuses at once is forgotten; the view then goes on as if opened with
// none, unless the key was the server's own answer to that.
async function enter(c, k, { asked = false } = {}) {
  code = c;
  key = k;
  routes = code ? `class/${code}/teacher/` : 'class/teacher/';
  keep();
  showAddress();
  try {
    showState(await (await request('state')).json());
  } catch (error) {
    if (error instanceof Refused && error.status === 401) {
      forget();
      if (asked) showHowToOpen();
      else withoutKey();
      return;
    }
    if (error instanceof Refused && error.status === 404) return showHowToOpen();
    // No answer yet: the stream below tries again.
  }
  wire();
  follow();
}

// Opened with no key: the server's own class, when the server runs on this
// computer, or else the form that opens a class with the teacher's pass.
async function withoutKey() {
  code = '';
  key = '';
  showAddress();
  try {
    const response = await fetch('class/laptop', { cache: 'no-store' });
    if (response.ok) {
      const answer = await response.json();
      if (CODE.test(answer?.code ?? '') && typeof answer.key === 'string' && answer.key) {
        enter(answer.code, answer.key, { asked: true });
        return;
      }
    } else if (response.status === 404) {
      showOpenForm();
      return;
    }
  } catch {
    // Not the class server.
  }
  showHowToOpen();
}

function showOpenForm() {
  $('OpenForm').hidden = false;
  $('Pass').focus();
}

// The pass opens a new class, whose view this becomes.
async function openClass(pass) {
  const say = (text) => {
    $('OpenProblem').textContent = text;
    $('OpenProblem').hidden = !text;
  };
  if (!pass) return say('パスを入れてください。');
  // A pass a request header cannot carry is no teacher's pass.
  if (!/^[\x20-\x7e]+$/.test(pass)) return say('パスが違います。');
  let response;
  try {
    response = await fetch('class/open', {
      method: 'POST', headers: { Authorization: `Bearer ${pass}`, 'Content-Type': 'application/json' },
      body: '{}', cache: 'no-store',
    });
  } catch {
    return say('サーバーに届きませんでした。もう一度押してください。');
  }
  const problems = {
    401: 'パスが違います。', 503: 'この機能は設定されていません。', 429: 'しばらく待ってから、もう一度押してください。',
  };
  if (response.status === 201) {
    const answer = await response.json().catch(() => null);
    if (CODE.test(answer?.code ?? '') && typeof answer.key === 'string' && answer.key) {
      say('');
      $('OpenForm').hidden = true;
      $('Pass').value = '';
      enter(answer.code, answer.key, { asked: true });
      return undefined;
    }
  } else if (response.status === 404) {
    return showHowToOpen();
  }
  return say(problems[response.status] ?? 'サーバーに届きませんでした。もう一度押してください。');
}

// The minus sign as the learner's form writes it.
const num = (n) => String(n).replace('-', '−');

// The task's text ("foci -3,0 3,0 sum 10", "directrix 0,2 y=-2 e=10") as
// the learner's form shows its conditions.
function taskLabel(text) {
  if (text == null) return null;
  let m = /^foci (-?\d+),(-?\d+) (-?\d+),(-?\d+) (sum|diff) (\d+)$/.exec(text);
  if (m) {
    return `F1 (${num(m[1])}, ${num(m[2])}), F2 (${num(m[3])}, ${num(m[4])}), `
      + `${m[5] === 'sum' ? '和' : '差'}＝${m[6]}`;
  }
  m = /^directrix (-?\d+),(-?\d+) ([xy])=(-?\d+) e=(\d+)$/.exec(text);
  if (m) {
    return `F (${num(m[1])}, ${num(m[2])}), ℓ: ${m[3]}＝${num(m[4])}, e＝${(Number(m[5]) / 10).toFixed(1)}`;
  }
  return text;
}

let state = null;
let stopped = false;

function showState(s) {
  const first = state === null;
  const changed = first || s.version !== state.version;
  state = s;
  $('Class').hidden = false;
  const label = taskLabel(s.task);
  $('Task').textContent = label ?? '課題: 最初の学習者の条件';
  $('Task').classList.toggle('waiting', label === null);
  $('Learners').textContent = String(s.learners);
  $('Points').textContent = String(s.points);
  $('Intake').textContent = s.open ? '受付中' : '一時停止中';
  $('Intake').classList.toggle('paused', !s.open);
  $('Open').textContent = s.open ? '一時停止' : '受付を再開';
  $('Reveal').setAttribute('aria-pressed', String(s.revealed));
  $('Reveal').textContent = s.revealed ? '正しい曲線を隠す' : '正しい曲線を表示';
  $('Span').textContent = `幅 ${s.span}`;
  const at = SPANS.indexOf(s.span);
  $('ZoomIn').disabled = at <= 0;
  $('ZoomOut').disabled = at < 0 || at >= SPANS.length - 1;
  showJoin(s);
  // A closed class takes nothing more: what is left is to save its points.
  const closed = s.closed === true;
  $('Intake').hidden = closed;
  $('Closed').hidden = !closed;
  for (const id of ['Open', 'Reveal', 'Zoom', 'ShowTaskForm', 'Clear', 'CloseClass']) $(id).hidden = closed;
  if (closed) {
    $('TaskForm').hidden = true;
    $('Lost').hidden = true;
  }
  if (changed) wantPicture(s.version);
}

// How learners join: the class's code, large, the QR code of its join
// address, and the address itself. The QR code is the server's SVG, fetched
// with the key and shown as an image from a data: address (an image runs no
// script, and the page's policy takes data: images), once for the class.
let qrFor = null;

function showJoin(s) {
  const joinable = typeof s.code === 'string' && CODE.test(s.code) && s.closed !== true;
  $('Join').hidden = !joinable;
  if (!joinable) return;
  $('JoinCode').textContent = s.code;
  $('JoinAddress').textContent = typeof s.join === 'string' ? s.join : '';
  if (qrFor !== s.code) {
    qrFor = s.code;
    showQr();
  }
}

async function showQr() {
  try {
    const svg = await (await request('join.svg')).arrayBuffer();
    const url = await new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(new Blob([svg], { type: 'image/svg+xml' }));
    });
    $('JoinQr').src = url;
    $('JoinQr').hidden = false;
  } catch {
    qrFor = null;  // asked again with the next state
  }
}

// The picture: one fetch at a time; a change that comes meanwhile fetches
// again once it is done, and an answer older than what is drawn is dropped.
let pictureWanted = -1;
let pictureDrawn = -1;
let pictureBusy = false;
let pictureBytes = null;  // the PNG drawn on the canvas, as the server sent it

function wantPicture(version) {
  pictureWanted = Math.max(pictureWanted, version);
  if (!pictureBusy) fetchPicture();
}

async function fetchPicture() {
  pictureBusy = true;
  try {
    while (!stopped && pictureWanted > pictureDrawn) {
      const version = pictureWanted;
      let blob;
      try {
        blob = await (await request('view.png')).blob();
      } catch (error) {
        if (error instanceof Refused && error.status === 401) return showHowToOpen();
        await new Promise((resolve) => setTimeout(resolve, RETRY_MS[1]));
        continue;
      }
      const bitmap = await createImageBitmap(blob);
      const canvas = $('ClassView');
      if (canvas.width !== bitmap.width || canvas.height !== bitmap.height) {
        canvas.width = bitmap.width;
        canvas.height = bitmap.height;
        fitPicture();
      }
      const g = canvas.getContext('2d');
      g.imageSmoothingEnabled = false;
      g.drawImage(bitmap, 0, 0);
      bitmap.close();
      pictureBytes = blob;
      pictureDrawn = version;
      canvas.dataset.version = String(version);
    }
  } finally {
    pictureBusy = false;
  }
}

// The picture as tall as the window allows beside the side panel, each of
// its pixels a crisp block (the style's image-rendering).
function fitPicture() {
  const canvas = $('ClassView');
  if (!canvas.width) return;
  const box = $('Picture').getBoundingClientRect();
  const scale = Math.min(box.width / canvas.width, box.height / canvas.height);
  canvas.style.width = `${Math.floor(canvas.width * scale)}px`;
  canvas.style.height = `${Math.floor(canvas.height * scale)}px`;
}

// The live stream of the state (server-sent events, read by hand so that the
// request can carry the key); lost, it is opened again.
async function follow() {
  let attempt = 0;
  while (!stopped && state?.closed !== true) {
    try {
      const response = await request('events');
      if (!(response.headers.get('Content-Type') || '').startsWith('text/event-stream')) {
        return showHowToOpen();
      }
      $('Lost').hidden = true;
      const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
      let buffer = '';
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        attempt = 0;
        buffer += value;
        let end;
        while ((end = buffer.search(/\r?\n\r?\n/)) >= 0) {
          const event = buffer.slice(0, end);
          buffer = buffer.slice(end).replace(/^\r?\n\r?\n/, '');
          const data = event.split(/\r?\n/).filter((l) => l.startsWith('data:'))
            .map((l) => l.slice(5).replace(/^ /, '')).join('\n');
          if (data) showState(JSON.parse(data));
        }
        // A closed class changes no more: the view stops following it.
        if (state?.closed === true) {
          reader.cancel().catch(() => {});
          return undefined;
        }
      }
    } catch (error) {
      if (error instanceof Refused && (error.status === 401 || error.status === 404 || error.status === 405)) {
        return showHowToOpen();
      }
      if (error instanceof Refused && error.status === 410) return showClosed();
    }
    if (stopped || state?.closed === true) return undefined;
    if (state !== null) $('Lost').hidden = false;
    await new Promise((resolve) => setTimeout(resolve, RETRY_MS[Math.min(attempt++, RETRY_MS.length - 1)]));
  }
}

// The class's state once more, when the stream has ended for good.
async function showClosed() {
  try {
    showState(await (await request('state')).json());
  } catch {
    $('Lost').hidden = false;
  }
}

// An action: the state it answers is shown at once (the stream follows).
async function act(path, body) {
  $('Problem').hidden = true;
  try {
    const answer = await (await request(path, { method: 'POST', body })).json().catch(() => null);
    showState(Number.isInteger(answer?.version) ? answer : await (await request('state')).json());
    return true;
  } catch (error) {
    if (error instanceof Refused && error.status === 401) {
      showHowToOpen();
    } else {
      $('Problem').textContent = 'サーバーに届きませんでした。もう一度押してください。';
      $('Problem').hidden = false;
    }
    return false;
  }
}

function save(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The task form's text, as the server reads it; null when a field is out of
// its range.
function formTask(form) {
  const v = (name) => Number(form.elements[name].value);
  const int = (name, lo, hi) => {
    const n = v(name);
    return Number.isInteger(n) && n >= lo && n <= hi ? n : null;
  };
  if (form.elements.kind.value === 'foci') {
    const f = ['f1x', 'f1y', 'f2x', 'f2y'].map((n) => int(n, -9, 9));
    const value = int('value', 1, 99);
    if (f.includes(null) || value === null) return null;
    return `foci ${f[0]},${f[1]} ${f[2]},${f[3]} ${form.elements.mode.value} ${value}`;
  }
  const fx = int('fx', -9, 9);
  const fy = int('fy', -9, 9);
  const k = int('k', -9, 9);
  const tenths = Math.round(v('e') * 10);
  if ([fx, fy, k].includes(null) || !(tenths >= 1 && tenths <= 99)) return null;
  const line = form.elements.line.value;
  if ((line === 'x' ? fx : fy) === k) return null;  // F on ℓ
  return `directrix ${fx},${fy} ${line}=${k} e=${tenths}`;
}

// The form opens with the class's task in it, when there is one.
function fillTaskForm(form, text) {
  const set = (values) => {
    for (const [name, value] of Object.entries(values)) form.elements[name].value = value;
  };
  let m = /^foci (-?\d+),(-?\d+) (-?\d+),(-?\d+) (sum|diff) (\d+)$/.exec(text ?? '');
  if (m) set({ kind: 'foci', f1x: m[1], f1y: m[2], f2x: m[3], f2y: m[4], mode: m[5], value: m[6] });
  m = /^directrix (-?\d+),(-?\d+) ([xy])=(-?\d+) e=(\d+)$/.exec(text ?? '');
  if (m) set({ kind: 'directrix', fx: m[1], fy: m[2], line: m[3], k: m[4], e: (Number(m[5]) / 10).toFixed(1) });
  showKind(form);
}

function showKind(form) {
  const directrix = form.elements.kind.value === 'directrix';
  $('FociFields').hidden = $('FociFields').disabled = directrix;
  $('DirectrixFields').hidden = $('DirectrixFields').disabled = !directrix;
}

function showTaskForm(show) {
  if (show) fillTaskForm($('TaskForm'), state?.task);
  $('TaskForm').hidden = !show;
  $('ShowTaskForm').setAttribute('aria-expanded', String(show));
  $('TaskProblem').hidden = true;
  if (show) $('TaskForm').querySelector('input:checked').focus();
  else $('ShowTaskForm').focus();
}

let wired = false;

function wire() {
  if (wired) return;
  wired = true;
  const form = $('TaskForm');
  $('Open').addEventListener('click', () => act('open', { open: !state.open }));
  $('Reveal').addEventListener('click', () => act('reveal', { revealed: !state.revealed }));
  const zoom = (step) => {
    const at = SPANS.indexOf(state.span);
    const span = SPANS[Math.max(0, Math.min(SPANS.length - 1, (at < 0 ? SPANS.indexOf(20) : at) + step))];
    if (span !== state.span) act('zoom', { span });
  };
  $('ZoomIn').addEventListener('click', () => zoom(-1));
  $('ZoomOut').addEventListener('click', () => zoom(1));
  $('Clear').addEventListener('click', () => $('ConfirmClear').showModal());
  $('ClearNo').addEventListener('click', () => $('ConfirmClear').close());
  $('ClearYes').addEventListener('click', async () => {
    $('ConfirmClear').close();
    await act('clear', {});
  });
  $('ConfirmClear').addEventListener('close', () => $('Clear').focus());
  $('CloseClass').addEventListener('click', () => $('ConfirmClose').showModal());
  $('CloseNo').addEventListener('click', () => $('ConfirmClose').close());
  // Once the class is closed, the focus goes to what is left to do.
  let closing = false;
  $('CloseYes').addEventListener('click', async () => {
    closing = true;
    $('ConfirmClose').close();
    await act('close', {});
    closing = false;
    ($('CloseClass').hidden ? $('SaveCsv') : $('CloseClass')).focus();
  });
  $('ConfirmClose').addEventListener('close', () => { if (!closing) $('CloseClass').focus(); });
  $('SavePng').addEventListener('click', () => {
    if (pictureBytes) save(pictureBytes, 'tanrelo-class.png');
  });
  $('SaveCsv').addEventListener('click', async () => {
    try {
      save(await (await request('points.csv')).blob(), 'tanrelo-class.csv');
    } catch (error) {
      if (error instanceof Refused && error.status === 401) showHowToOpen();
    }
  });
  $('ShowTaskForm').addEventListener('click', () => showTaskForm(form.hidden));
  $('CancelTask').addEventListener('click', () => showTaskForm(false));
  form.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') showTaskForm(false);
  });
  form.addEventListener('change', () => showKind(form));
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const task = formTask(form);
    if (task === null) {
      $('TaskProblem').textContent = '条件が範囲の外です（座標と ℓ は −9〜9、和・差は 1〜99、e は 0.1〜9.9、F は ℓ の上に置けません）。';
      $('TaskProblem').hidden = false;
      return;
    }
    if (await act('task', { task })) showTaskForm(false);
  });
  $('FirstLearner').addEventListener('click', async () => {
    if (await act('task', { task: null })) showTaskForm(false);
  });
  addEventListener('resize', fitPicture);
}

$('OpenForm').addEventListener('submit', (event) => {
  event.preventDefault();
  openClass($('Pass').value);
});

if (!location.protocol.startsWith('http')) {
  showHowToOpen();
} else {
  const given = classOfAddress();
  if (given) enter(given.code, given.key);
  else withoutKey();
}
