// The class: a page served by the class server joins the class by itself.
// A page opened at the class's join address (#class=CODE in its fragment)
// asks that class for its task; any other page asks the server's own class
// (/class/task). A page that gets no class's answer (a page from disk, a
// school's static server, no network) is in no class and does nothing more,
// except where the server says it serves classes by their codes: there a
// small button in the page's corner offers to join one by its code. In a
// class, each hit whose conditions are the class's task also goes to the
// class, and a line beside the other exercise's link says how many of the
// learner's points the class has.
//
// Nothing identifies the learner: the server tells one learner's hits from
// another's by a random number the page holds in memory only, and nothing is
// stored on the device; the class a learner joined is kept in the address's
// fragment only, which no server sees. Hits that get no answer (no network,
// a fault of the server) wait here, in order, and are sent again with the
// same number; a refusal drops the hit. The module tests each click; the
// page only sends what it says.

// How often the page asks for the class's task, and how long a hit that got
// no answer waits at first before it is sent again (doubled up to the last).
export const POLL_MS = 3000;
export const RETRY_MS = [1000, 2000, 4000, 8000, 15000];

// A join code: six characters of an alphabet without look-alikes (no 0/O/Q,
// 1/I/L, 2/Z, 5/S, 8/B, U/V).
const CODE = /^[ACDEFGHJKMNPRTWXY34679]{6}$/;
// What a learner may type between the characters: spaces and hyphens, as a
// keyboard or an input method writes them (NFKC has already made the
// full-width ones narrow).
const SEPARATORS = /[\s\-\u2010-\u2015\u2212\u30fc\uff70]/g;

// What the learner typed, as a join code (upper case, without spaces and
// hyphens, full-width letters and digits as narrow ones), or null when it
// is not one.
export function readCode(typed) {
  const text = String(typed ?? '').normalize('NFKC').toUpperCase().replace(SEPARATORS, '');
  return CODE.test(text) ? text : null;
}

// The class named by the address's fragment (#class=CODE) as it is written
// there, or null when it names none.
export function classInAddress(hash) {
  return new URLSearchParams(String(hash).replace(/^#/, '')).get('class');
}

// The class's routes: a class's own by its code, or the server's own class's.
export function classRoutes(code) {
  const at = code ? `/class/${code}` : '/class';
  return { task: `${at}/task`, hits: `${at}/hits` };
}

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

// Why the class server refused a class's request: 'code' (no class has that
// code, or it is gone), 'closed' (its teacher ended it), 'rate' (too many
// wrong codes from here), or null when the answer is no such refusal (a
// static server's 404 is none: that server serves no classes).
export function readRefusal(status, body) {
  const why = body && typeof body === 'object' ? body.refused : undefined;
  if (status === 404 && why === 'code') return 'code';
  if (status === 410 && why === 'closed') return 'closed';
  if (status === 429 && why === 'rate') return 'rate';
  return null;
}

// What the join dialog says of a code it could not join.
export const JOIN_PROBLEMS = {
  malformed: 'コードは６文字です（英字と数字）。',
  code: 'そのコードのクラスはありません。コードを確かめてください。',
  closed: 'このクラスは終わりました。',
  rate: 'しばらく待ってから、もう一度入れてください。',
  unreachable: 'サーバーに届きませんでした。もう一度押してください。',
};

// The line's text: in the class with so many points, or what keeps the
// learner's hits from it. It sits beside the other exercise's link, in the
// band the form leaves right of its zoom bar, so it says one thing in a few
// words.
export function classLine({ yours, differs, paused, waiting, offline, ended }) {
  if (ended) return 'クラスは終わりました';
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

// The class's first answer to a learner: { lesson } (its task, intake and
// the learner's count), { refused } (why not), or {} when no class server
// answered.
async function askClass(code, learner) {
  try {
    const { status, body } = await getJson(`${classRoutes(code).task}?learner=${learner}`);
    const lesson = status === 200 ? readTask(body) : null;
    if (lesson) return { lesson };
    const refused = readRefusal(status, body);
    return refused ? { refused } : {};
  } catch {
    return {};
  }
}

// The address and the link to the other exercise, each with the class's
// fragment (#class=CODE) or without one.
function keepInAddress(link, code) {
  const fragment = code ? `#class=${code}` : '';
  const here = new URL(window.location.href);
  if (here.hash !== fragment) {
    here.hash = fragment;
    window.history.replaceState(window.history.state, '', fragment ? here.href : here.href.replace(/#$/, ''));
  }
  if (link) {
    const other = link.getAttribute('href').replace(/#.*$/, '');
    link.setAttribute('href', other + fragment);
  }
}

// Joins the class when there is one. wasm is the module (its tw_class_*
// calls); parts are the page's elements: line (the class's line), offer
// (the button that opens the join dialog), dialog (the dialog: its form, its
// code field and its problem line) and link (the other exercise's link).
// Answers at once the page's class ({ clicked() }, called after every press
// on the drawing area), which sends nothing until the page is in a class.
export function joinClass(wasm, parts) {
  let lesson = null;
  const page = { clicked: () => lesson?.clicked() };
  if (window.location.protocol !== 'http:' && window.location.protocol !== 'https:') return page;
  const learner = learnerId();
  const enter = (code, first) => {
    keepInAddress(parts.link, code);
    lesson = classSession(wasm, parts, {
      code, learner, first, ended: () => keepInAddress(parts.link, null),
    });
  };

  (async () => {
    const written = classInAddress(window.location.hash);
    const code = written === null ? null : readCode(written);
    let refused = null;
    if (code) {
      const answer = await askClass(code, learner);
      if (answer.lesson) {
        enter(code, answer.lesson);
        return;
      }
      if (!answer.refused) return;  // no class server: the page stays alone
      refused = answer.refused;
    } else {
      const answer = await askClass(null, learner);
      if (answer.lesson) {
        enter(null, answer.lesson);
        return;
      }
      // Only a server that serves classes by their codes offers to join one.
      if (answer.refused !== 'code') return;
      if (written !== null) refused = 'malformed';
    }
    // A code in the address that joined nothing: the address forgets it and
    // the dialog says why, with the code as it was written.
    if (written !== null) keepInAddress(parts.link, null);
    const dialog = joinDialog(parts, learner, enter);
    if (refused) dialog.open(written, JOIN_PROBLEMS[refused]);
  })().catch(() => {});
  return page;
}

// The join dialog and the button that opens it: the code the learner types
// is asked of its class, and joins it or says in one line why not.
function joinDialog({ offer, dialog }, learner, enter) {
  const form = dialog.querySelector('form');
  const field = form.elements.code;
  const problem = dialog.querySelector('[role="alert"]');
  const say = (text) => {
    problem.textContent = text;
    problem.hidden = !text;
    field.setAttribute('aria-invalid', String(Boolean(text)));
  };
  let asking = false;
  // The page's own handling of presses keeps the focus on the form's
  // controls; inside the dialog the field and its buttons take it as usual.
  dialog.addEventListener('mousedown', (event) => event.stopPropagation());
  dialog.querySelector('[data-cancel]').addEventListener('click', () => dialog.close());
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    if (asking) return;
    const code = readCode(field.value);
    if (!code) {
      say(JOIN_PROBLEMS.malformed);
      field.focus();
      return;
    }
    asking = true;
    form.setAttribute('aria-busy', 'true');
    const answer = await askClass(code, learner);
    asking = false;
    form.removeAttribute('aria-busy');
    if (answer.lesson) {
      say('');
      dialog.close();
      offer.hidden = true;
      offer.parentElement.classList.remove('joinable');
      enter(code, answer.lesson);
      return;
    }
    say(JOIN_PROBLEMS[answer.refused ?? 'unreachable']);
    field.focus();
    field.select();
  });
  offer.addEventListener('click', () => open('', ''));
  offer.hidden = false;
  offer.parentElement.classList.add('joinable');

  function open(value, text) {
    field.value = value ?? '';
    say(text);
    if (!dialog.open) dialog.showModal();
    field.focus();
    if (text) field.select();
  }
  return { open };
}

// The page in a class: its hits sent, its line kept, the class's task asked
// every POLL_MS, until the class ends.
function classSession(wasm, { line }, { code, learner, first, ended: onEnded }) {
  const { task: taskPath, hits: hitsPath } = classRoutes(code);
  const taskUrl = `${taskPath}?learner=${learner}`;
  let { task: classTask, open, yours } = first;
  let mine = '';         // the task of the learner's conditions at the last tested click
  let offline = false;   // the last request got no answer
  let ended = false;     // the class is over: its teacher ended it, or it is gone
  let seq = 0;
  const waiting = [];    // hits not yet answered, in order
  let answers = 0;       // hits answered so far
  let sending = false;
  let retry = 0;         // index into RETRY_MS
  let retryTimer = 0;
  let pollTimer = 0;

  function show() {
    const text = classLine({
      yours, differs: mine !== '' && classTask !== null && mine !== classTask,
      paused: !open, waiting: waiting.length, offline, ended,
    });
    if (line.textContent !== text) line.textContent = text;
    if (line.hidden) {
      line.hidden = false;
      line.parentElement.classList.add('in-class');
    }
  }

  // The class is over: nothing more is asked or sent, and the learner goes
  // on alone.
  function end() {
    if (ended) return;
    ended = true;
    clearInterval(pollTimer);
    clearTimeout(retryTimer);
    waiting.length = 0;
    offline = false;
    onEnded();
  }

  const over = (answer) => {
    const why = readRefusal(answer.status, answer.body);
    return why === 'closed' || why === 'code';
  };

  // Sends the waiting hits in order, each until it has an answer.
  async function send() {
    if (sending || ended) return;
    sending = true;
    clearTimeout(retryTimer);
    try {
      while (waiting.length > 0 && !ended) {
        let answer;
        try {
          answer = await getJson(hitsPath, {
            method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(waiting[0]),
          });
        } catch {
          answer = null;
        }
        if (ended) break;
        if (answer && over(answer)) {
          end();
          break;
        }
        // No answer, a fault of the server, or too many requests at once
        // (a school's devices share one address): the hit waits and goes
        // again, with the same number.
        if (!answer || answer.status >= 500 || answer.status === 429) {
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
    if (ended) return;
    try {
      const asked = answers;
      const answer = await getJson(taskUrl);
      if (ended) return;
      if (over(answer)) {
        end();
      } else {
        const now = answer.status === 200 ? readTask(answer.body) : null;
        if (now) {
          classTask = now.task;
          // A hit answered while the question was on its way is newer news of
          // the learner's count and of the intake.
          if (answers === asked) ({ open, yours } = now);
        }
        offline = false;
        if (waiting.length > 0) send();
      }
    } catch {
      if (ended) return;
      offline = true;
    }
    show();
  }

  function clicked() {
    if (ended) return;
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
  pollTimer = setInterval(poll, POLL_MS);
  show();
  return { clicked };
}
