// A small W3C WebDriver client over fetch, enough to drive WebKitGTK's
// MiniBrowser through WebKitWebDriver: a session, navigation, scripts,
// pointer and key actions, the window's size and screenshots.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

// The keys the tests press, as WebDriver spells them.
const KEYS = {
  Enter: '\uE007', Space: ' ', Tab: '\uE004', Shift: '\uE008', Escape: '\uE00C', Backspace: '\uE003',
  PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
};

export function webDriverKey(name) {
  if (KEYS[name]) return KEYS[name];
  if ([...name].length === 1) return name;
  throw new Error(`no WebDriver key for ${name}`);
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// Process groups still running, ended however this process ends.
const running = new Set();
function endAll() {
  for (const pid of running) {
    try { process.kill(-pid, 'SIGKILL'); } catch { /* gone */ }
  }
  running.clear();
}
process.once('exit', endAll);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    endAll();
    process.exit(128 + ({ SIGINT: 2, SIGTERM: 15, SIGHUP: 1 })[signal]);
  });
}

// A process that is ended with its whole group.
function startGroup(command, args, env) {
  const child = spawn(command, args, { stdio: 'ignore', env, detached: true });
  child.on('error', () => {});
  if (child.pid) running.add(child.pid);
  const exited = new Promise((resolve) => child.once('exit', () => { running.delete(child.pid); resolve(); }));
  return {
    child,
    exited,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ }
      const t = setTimeout(() => { try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ } }, 3000);
      await exited;
      clearTimeout(t);
    },
  };
}

// A private X server for a browser that needs a display: the first free
// display number from 90 on, checked by its lock file and by Xvfb itself.
export async function startXvfb() {
  for (let n = 90; n < 190; ++n) {
    if (fs.existsSync(`/tmp/.X${n}-lock`) || fs.existsSync(`/tmp/.X11-unix/X${n}`)) continue;
    const x = startGroup('Xvfb', [`:${n}`, '-screen', '0', '2200x1400x24', '-nolisten', 'tcp', '-noreset'], process.env);
    for (let i = 0; i < 100; ++i) {
      if (fs.existsSync(`/tmp/.X11-unix/X${n}`)) return { display: `:${n}`, stop: () => x.stop() };
      if (x.child.exitCode !== null) break;
      await sleep(100);
    }
    await x.stop();
  }
  throw new Error('no X display could be started (is xvfb installed?)');
}

export class WebDriverError extends Error {
  constructor(error, message) {
    super(`${error}: ${message}`);
    this.error = error;
  }
}

// One WebDriver session on a driver process of its own.
export class WebDriverSession {
  static async start({ driver, capabilities, env, timeoutMs = 120000 }) {
    const port = await freePort();
    const proc = startGroup(driver, [`--port=${port}`, '--host=127.0.0.1'], env);
    const base = `http://127.0.0.1:${port}`;
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        const r = await fetch(`${base}/status`);
        if (r.ok) break;
      } catch { /* not listening yet */ }
      if (proc.child.exitCode !== null || Date.now() > deadline) {
        await proc.stop();
        throw new Error(`${driver} did not start`);
      }
      await sleep(100);
    }
    const session = new WebDriverSession(base, proc);
    try {
      const created = await session.send('POST', '/session', { capabilities }, false);
      session.id = created.sessionId;
      session.capabilities = created.capabilities;
    } catch (e) {
      await proc.stop();
      throw e;
    }
    return session;
  }

  constructor(base, proc) {
    this.base = base;
    this.proc = proc;
    this.id = null;
  }

  async send(method, what, body, inSession = true) {
    const url = `${this.base}${inSession ? `/session/${this.id}` : ''}${what}`;
    const r = await fetch(url, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await r.json().catch(() => ({ value: { error: 'bad answer', message: `HTTP ${r.status}` } }));
    const v = answer.value;
    if (!r.ok || (v && typeof v === 'object' && typeof v.error === 'string')) {
      throw new WebDriverError(v?.error ?? `HTTP ${r.status}`, v?.message ?? '');
    }
    return v;
  }

  navigate(url) { return this.send('POST', '/url', { url }); }
  refresh() { return this.send('POST', '/refresh', {}); }

  // Runs fn(...args) in the page; a promise it returns is waited for.
  execute(fn, args = []) {
    return this.send('POST', '/execute/sync', { script: `return (${fn}).apply(null, arguments);`, args });
  }

  actions(sources) { return this.send('POST', '/actions', { actions: sources }); }
  releaseActions() { return this.send('DELETE', '/actions'); }

  windowRect(rect) { return rect ? this.send('POST', '/window/rect', rect) : this.send('GET', '/window/rect'); }

  async screenshot() { return Buffer.from(await this.send('GET', '/screenshot'), 'base64'); }

  async close() {
    try {
      if (this.id) await this.send('DELETE', '');
    } catch { /* the browser is gone already */ }
    await this.proc.stop();
  }
}
