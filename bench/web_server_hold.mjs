// What idle and silent connections cost the class server (a benchmark, not
// a test: nothing here passes or fails). On loopback only.
//
// The server serves each connection on one thread of a fixed pool. A
// browser keeps its connections open after its requests; a broken or
// hostile client may connect and send nothing. For each count K, K
// connections are opened and held (each after one request, as a browser
// leaves it, or silent from the start), then one fresh client asks for the
// page; its wait says how long the held connections kept the pool.
//
//   TANRELO_WEB_DIR=build/www node bench/web_server_hold.mjs [--counts 100,250,300,600]
import net from 'node:net';

import { startServer } from '../web/tests/server.mjs';

const argv = process.argv.slice(2);
const counts = (argv.includes('--counts') ? argv[argv.indexOf('--counts') + 1] : '100,250,300,600').split(',').map(Number);

// Opens a connection; with `ask`, makes one keep-alive request and waits for
// its answer. Resolves to the socket, still open.
function hold(port, ask) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.on('error', () => {});
    socket.once('connect', () => {
      if (!ask) { resolve(socket); return; }
      socket.write('GET /style.css HTTP/1.1\r\nHost: x\r\n\r\n');
      socket.once('data', () => resolve(socket));
    });
    setTimeout(() => reject(new Error('no connection in 30 s')), 30000).unref();
  });
}

// Milliseconds until a fresh client has the page's first line of answer.
function fresh(port) {
  return new Promise((resolve) => {
    const t0 = performance.now();
    const socket = net.connect({ host: '127.0.0.1', port }, () => {
      socket.write('GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n');
    });
    socket.once('data', () => { resolve(performance.now() - t0); socket.destroy(); });
    socket.on('error', () => resolve(NaN));
  });
}

for (const kind of ['after one request', 'silent']) {
  for (const k of counts) {
    const server = await startServer();
    try {
      const t0 = performance.now();
      const held = await Promise.all(Array.from({ length: k }, () => hold(server.port, kind !== 'silent')));
      const opened = performance.now() - t0;
      const wait = await fresh(server.port);
      console.log(`${k} connections held ${kind} (all opened${kind === 'silent' ? '' : ' and answered'} in `
        + `${opened.toFixed(0)} ms): a fresh request answered after ${wait.toFixed(0)} ms`);
      for (const s of held) s.destroy();
    } finally {
      await server.stop();
    }
  }
}
