// The served page for the browser tests: web/server/serve.py on a free port.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import readline from 'node:readline';

import { SOURCE_ROOT } from './design.mjs';

const SERVER = path.join(SOURCE_ROOT, 'web', 'server', 'serve.py');

// Starts serve.py on a free port; resolves to { url, port, child, stop() }.
export async function startServer(dir = process.env.TANRELO_WEB_DIR, { args = [], stderr = 'inherit' } = {}) {
  assert.ok(dir, 'TANRELO_WEB_DIR (the built page) is not set');
  const child = spawn('python3', [SERVER, dir, '0', ...args], { stdio: ['ignore', 'pipe', stderr] });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const lines = readline.createInterface({ input: child.stdout });
  const first = await Promise.race([
    new Promise((resolve) => lines.once('line', resolve)),
    exited.then(({ code }) => { throw new Error(`serve.py exited (${code}) before it printed its port`); }),
  ]);
  lines.close();
  child.stdout.resume();
  const port = Number(first);
  assert.ok(Number.isInteger(port) && port > 0, `serve.py printed '${first}', not a port`);
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    child,
    exited,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return exited;
    },
  };
}

// The page's address: run.sh's server, or one of this file's own.
export async function servedUrl() {
  if (process.env.TANRELO_WEB_URL) return { url: process.env.TANRELO_WEB_URL, stop: async () => {} };
  return startServer();
}
