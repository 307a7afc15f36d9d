// The served page for the browser tests: the class server (tanrelo-server,
// built beside the served folder) on a free port.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';


// The server's program: TANRELO_SERVER, or the build's, beside its served
// folder (build/tanrelo-server beside build/www).
export function serverProgram() {
  if (process.env.TANRELO_SERVER) return process.env.TANRELO_SERVER;
  assert.ok(process.env.TANRELO_WEB_DIR, 'TANRELO_WEB_DIR (the built page) is not set');
  return path.join(path.dirname(path.resolve(process.env.TANRELO_WEB_DIR)), 'tanrelo-server');
}

// Starts the server on a free port, in a folder of its own (removed at
// stop) that holds a fresh lesson file unless `lesson` names one. Laptop
// mode by default; with `board` ({ pass }), a server for many classes that
// opens a class for a teacher's pass (kept in a file of that folder), and
// has no class of its own. Resolves to { url, port, teacher (the teacher's
// view address it printed; in laptop mode with its class's code and key), code and
// secret (of the server's own class; null in board mode), pass (board mode:
// the file of the teacher's pass), lesson, child, exited, stop() }.
export async function startServer(dir = process.env.TANRELO_WEB_DIR,
  { args = [], stderr = 'inherit', lesson = null, board = null } = {}) {
  assert.ok(dir, 'TANRELO_WEB_DIR (the built page) is not set');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-lesson-'));
  const file = lesson ?? path.join(folder, 'lesson.sqlite3');
  const passFile = board ? path.join(folder, 'pass') : null;
  if (board) fs.writeFileSync(passFile, `${board.pass}\n`, { mode: 0o600 });
  const modeArgs = board ? ['--board', '--pass-file', passFile] : [];
  const child = spawn(serverProgram(), [dir, '0', '--lesson', file, ...modeArgs, ...args],
    { stdio: ['ignore', 'pipe', stderr] });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const removed = exited.then((end) => {
    fs.rmSync(folder, { recursive: true, force: true });
    return end;
  });
  // Its port, then the teacher's view address (with the class's code and
  // key in laptop mode).
  const lines = readline.createInterface({ input: child.stdout });
  const printed = [];
  const two = new Promise((resolve) => lines.on('line', (line) => {
    printed.push(line);
    if (printed.length === 2) resolve(printed);
  }));
  const [first, teacher] = await Promise.race([
    two,
    removed.then(({ code }) => { throw new Error(`the server exited (${code}) before it printed its port`); }),
  ]);
  lines.close();
  child.stdout.resume();
  const port = Number(first);
  assert.ok(Number.isInteger(port) && port > 0, `the server printed '${first}', not a port`);
  let code = null;
  let secret = null;
  if (board) {
    // No class of its own, so no key to print.
    assert.equal(teacher, `http://127.0.0.1:${port}/teacher.html`, 'the teacher\'s view address');
  } else {
    const m = new RegExp(`^http://127\\.0\\.0\\.1:${port}/teacher\\.html#code=([${CODE_ALPHABET}]{6})&key=([0-9a-f]{32})$`)
      .exec(teacher);
    assert.ok(m, `the server printed '${teacher}', not the teacher's view address`);
    [, code, secret] = m;
  }
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    teacher,
    code,
    secret,
    pass: passFile,
    lesson: file,
    child,
    exited: removed,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return removed;
    },
  };
}

// The characters of a class's join code.
export const CODE_ALPHABET = 'ACDEFGHJKMNPRTWXY34679';

// A class of a board server, opened with the teacher's pass as the teacher's
// view opens one: resolves to { code, key }.
export async function openClass(server, pass) {
  const response = await fetch(new URL('class/open', server.url), {
    method: 'POST', headers: { Authorization: `Bearer ${pass}`, 'Content-Type': 'application/json' }, body: '{}',
  });
  assert.equal(response.status, 201, 'opening a class with the pass');
  const { code, key } = await response.json();
  assert.match(code, new RegExp(`^[${CODE_ALPHABET}]{6}$`));
  return { code, key };
}

// A teacher's request of one class ({ code, key }; code null for the
// laptop's class by its old routes): GET without a body, POST with one.
// Resolves to the response.
export function teacherRequest(server, { code, key }, route, body) {
  return fetch(new URL(`${code ? `class/${code}/` : 'class/'}teacher/${route}`, server.url), {
    method: body === undefined ? 'GET' : 'POST',
    headers: { Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

// The page's address: run.sh's server, or one of this file's own.
export async function servedUrl() {
  if (process.env.TANRELO_WEB_URL) return { url: process.env.TANRELO_WEB_URL, stop: async () => {} };
  return startServer();
}
