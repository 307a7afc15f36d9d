// The served page for the browser tests: the class server (tanrelo-server,
// built beside the served folder) on a free port.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import readline from 'node:readline';


// The server's program: TANRELO_SERVER, or the build's, beside its served
// folder (build/tanrelo-server beside build/www).
export function serverProgram() {
  if (process.env.TANRELO_SERVER) return process.env.TANRELO_SERVER;
  assert.ok(process.env.TANRELO_WEB_DIR, 'TANRELO_WEB_DIR (the built page) is not set');
  return path.join(path.dirname(path.resolve(process.env.TANRELO_WEB_DIR)), 'tanrelo-server');
}

// Starts the server on a free port; resolves to { url, port, child, stop() }.
export async function startServer(dir = process.env.TANRELO_WEB_DIR, { args = [], stderr = 'inherit' } = {}) {
  assert.ok(dir, 'TANRELO_WEB_DIR (the built page) is not set');
  const child = spawn(serverProgram(), [dir, '0', ...args], { stdio: ['ignore', 'pipe', stderr] });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const lines = readline.createInterface({ input: child.stdout });
  const first = await Promise.race([
    new Promise((resolve) => lines.once('line', resolve)),
    exited.then(({ code }) => { throw new Error(`the server exited (${code}) before it printed its port`); }),
  ]);
  lines.close();
  child.stdout.resume();
  const port = Number(first);
  assert.ok(Number.isInteger(port) && port > 0, `the server printed '${first}', not a port`);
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
