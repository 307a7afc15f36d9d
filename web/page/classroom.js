// The class: a page served by the class server joins the class by itself.
// It asks the server for the class's task; a page that gets no such answer
// (a page from disk, a school's static server, no network) is in no class
// and does nothing more. In a class, each hit whose conditions are the
// class's task also goes to the class, and a line beside the other
// exercise's link says how many of the learner's points the class has.
//
// Nothing identifies the learner: the server tells one learner's hits from
// another's by a random number the page holds in memory only, and nothing is
// stored on the device. Hits that get no answer (no network, a fault of the
// server) wait here, in order, and are sent again with the same number; a
// refusal drops the hit. The module tests each click; the page only sends
// what it says.

const TASK = '/class/task';
const HITS = '/class/hits';
// How often the page asks for the class's task, and how long a hit that got
// no answer waits at first before it is sent again (doubled up to the last).
export const POLL_MS = 3000;
export const RETRY_MS = [1000, 2000, 4000, 8000, 15000];

// 128 random bits as 32 lowercase hex digits.
export function learnerId(random = crypto) {
  const bits = random.getRandomValues(new Uint8Array(16));
  return Array.from(bits, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The class's answer to the task request, or null when the answer is not the
// class server's.
export function readTask(body) {
  if (!body || typeof body !== 'object') return null;
  const { task, open, yours } = body;
  if (!(task === null || typeof task === 'string') || typeof open !== 'boolean') return null;
  if (!Number.isInteger(yours) || yours < 0) return null;
  return { task, open, yours };
}

// The line's text: in the class with so many points, or what keeps the
// learner's hits from it. It sits beside the other exercise's link, in the
// band the form leaves right of its zoom bar, so it says one thing in a few
// words.
export function classLine({ yours, differs, paused, waiting, offline }) {
  if (offline) return `通信切断　送信待ち ${waiting}`;
  if (paused) return `停止中　あなたの点 ${yours}`;
  if (differs) return '条件がクラスと違います';
  return `クラス　あなたの点 ${yours}`;
}

// A request that has no answer in this time has none: a network that went
// away can leave one open for minutes. A hit sent again after it is stored
// once all the same (the class knows each hit by its learner and number).
const ANSWER_MS = 10000;

async function getJson(url, init) {
  const response = await fetch(url, {
    cache: 'no-store', credentials: 'omit', signal: AbortSignal.timeout(ANSWER_MS), ...init,
  });
  let body = null;
  if ((response.headers.get('Content-Type') || '').startsWith('application/json')) {
    body = await response.json().catch(() => null);
  }
  return { status: response.status, body };
}

// Joins the class when there is one. wasm is the module (its tw_class_*
// calls), line the element that shows the class's line. Resolves to the
// class ({ clicked() }, called after every press on the drawing area), or
// null when the page is in no class.
export async function joinClass(wasm, line) {
  if (window.location.protocol !== 'http:' && window.location.protocol !== 'https:') return null;
  const learner = learnerId();
  const taskUrl = `${TASK}?learner=${learner}`;
  let first;
  try {
    const { status, body } = await getJson(taskUrl);
    first = status === 200 ? readTask(body) : null;
  } catch {
    first = null;
  }
  if (!first) return null;

  let { task: classTask, open, yours } = first;
  let mine = '';         // the task of the learner's conditions at the last tested click
  let offline = false;   // the last request got no answer
  let seq = 0;
  const waiting = [];    // hits not yet answered, in order
  let answers = 0;       // hits answered so far
  let sending = false;
  let retry = 0;         // index into RETRY_MS
  let retryTimer = 0;

  function show() {
    const text = classLine({
      yours, differs: mine !== '' && classTask !== null && mine !== classTask,
      paused: !open, waiting: waiting.length, offline,
    });
    if (line.textContent !== text) line.textContent = text;
    if (line.hidden) {
      line.hidden = false;
      line.parentElement.classList.add('in-class');
    }
  }

  // Sends the waiting hits in order, each until it has an answer.
  async function send() {
    if (sending) return;
    sending = true;
    clearTimeout(retryTimer);
    try {
      while (waiting.length > 0) {
        let answer;
        try {
          answer = await getJson(HITS, {
            method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(waiting[0]),
          });
        } catch {
          answer = null;
        }
        if (!answer || answer.status >= 500) {
          offline = !answer;
          retryTimer = setTimeout(send, RETRY_MS[retry]);
          retry = Math.min(retry + 1, RETRY_MS.length - 1);
          break;
        }
        offline = false;
        retry = 0;
        waiting.shift();  // stored, stored before, or refused: done with it
        answers += 1;
        if (answer.body && Number.isInteger(answer.body.yours)) yours = answer.body.yours;
        if (answer.body?.refused === 'paused') open = false;
      }
    } finally {
      sending = false;
      show();
    }
  }

  async function poll() {
    try {
      const asked = answers;
      const { status, body } = await getJson(taskUrl);
      const now = status === 200 ? readTask(body) : null;
      if (now) {
        classTask = now.task;
        // A hit answered while the question was on its way is newer news of
        // the learner's count and of the intake.
        if (answers === asked) ({ open, yours } = now);
      }
      offline = false;
      if (waiting.length > 0) send();
    } catch {
      offline = true;
    }
    show();
  }

  function clicked() {
    mine = wasm.UTF8ToString(wasm._tw_class_task());
    // A paused class takes no hits: one made meanwhile is the learner's own.
    if (mine !== '' && open && wasm._tw_class_hit() && (classTask === null || mine === classTask)) {
      waiting.push({
        learner, seq: seq++, task: mine, x: wasm._tw_class_x(), y: wasm._tw_class_y(), span: wasm._tw_class_span(),
      });
      send();
    }
    show();
  }

  window.addEventListener('online', () => { if (waiting.length > 0) send(); });
  setInterval(poll, POLL_MS);
  show();
  return { clicked };
}
