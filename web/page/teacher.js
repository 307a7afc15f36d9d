'use strict';

// The teacher's view of the class, for the projector: the class's picture as
// the class server draws it, how many learners and points it has, the task,
// and the teacher's actions.
//
// The server's secret comes in the address's fragment (#key=...), which no
// server sees; every request carries it as a bearer token. The picture is the
// server's own PNG, drawn 1:1 on the canvas and scaled up crisply by the
// style; it is fetched again whenever the live stream says the view changed,
// never more than one fetch at a time, and always the newest state last.

const KEY = new URLSearchParams(location.hash.slice(1)).get('key') || '';
const RETRY_MS = [250, 500, 1000, 2000, 4000];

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

async function request(path, { method = 'GET', body, signal } = {}) {
  const headers = { Authorization: `Bearer ${KEY}` };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const response = await fetch(path, {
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
  $('NoKey').hidden = false;
  stopped = true;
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
  if (changed) wantPicture(s.version);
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
        blob = await (await request('class/teacher/view.png')).blob();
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
  while (!stopped) {
    try {
      const response = await request('class/teacher/events');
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
      }
    } catch (error) {
      if (error instanceof Refused && (error.status === 401 || error.status === 404 || error.status === 405)) {
        return showHowToOpen();
      }
    }
    if (stopped) return;
    if (state !== null) $('Lost').hidden = false;
    await new Promise((resolve) => setTimeout(resolve, RETRY_MS[Math.min(attempt++, RETRY_MS.length - 1)]));
  }
}

// An action: the state it answers is shown at once (the stream follows).
async function act(path, body) {
  $('Problem').hidden = true;
  try {
    showState(await (await request(`class/teacher/${path}`, { method: 'POST', body })).json());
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

function wire() {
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
  $('SavePng').addEventListener('click', () => {
    if (pictureBytes) save(pictureBytes, 'tanrelo-class.png');
  });
  $('SaveCsv').addEventListener('click', async () => {
    try {
      save(await (await request('class/teacher/points.csv')).blob(), 'tanrelo-class.csv');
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

if (!KEY || !location.protocol.startsWith('http')) {
  showHowToOpen();
} else {
  wire();
  follow();
}
