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

// Starts the server on a free port, with a fresh lesson file in a folder of
// its own (removed at stop) unless `lesson` names one; resolves to { url,
// port, teacher (the teacher's view address, with its secret), secret,
// lesson, child, exited, stop() }.
export async function startServer(dir = process.env.TANRELO_WEB_DIR,
  { args = [], stderr = 'inherit', lesson = null } = {}) {
  assert.ok(dir, 'TANRELO_WEB_DIR (the built page) is not set');
  const folder = lesson ? null : fs.mkdtempSync(path.join(os.tmpdir(), 'tanrelo-lesson-'));
  const file = lesson ?? path.join(folder, 'lesson.sqlite3');
  const child = spawn(serverProgram(), [dir, '0', '--lesson', file, ...args], { stdio: ['ignore', 'pipe', stderr] });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const removed = exited.then((end) => {
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
    return end;
  });
  // Its port, then the teacher's view address.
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
  const secret = /^http:\/\/127\.0\.0\.1:\d+\/teacher\.html#key=([0-9a-f]{32})$/.exec(teacher)?.[1];
  assert.ok(secret, `the server printed '${teacher}', not the teacher's view address`);
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    teacher,
    secret,
    lesson: file,
    child,
    exited: removed,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return removed;
    },
  };
}

// The page's address: run.sh's server, or one of this file's own.
export async function servedUrl() {
  if (process.env.TANRELO_WEB_URL) return { url: process.env.TANRELO_WEB_URL, stop: async () => {} };
  return startServer();
}
