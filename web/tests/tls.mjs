// HTTPS for the browser tests: a certificate authority of the test's own and
// a server certificate for 127.0.0.1 made with openssl in a folder, requests
// from node that trust only that authority, and the engines launched so that
// they accept the server's certificate.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { X509Certificate, createHash } from 'node:crypto';
import fs from 'node:fs';
import https from 'node:https';
import { createRequire } from 'node:module';
import path from 'node:path';

import { WebDriverSession } from './webdriver.mjs';

const modules = process.env.TANRELO_WEB_NODE_MODULES;
const require = createRequire(modules ? path.join(path.dirname(path.resolve(modules)), 'index.js') : import.meta.url);
const puppeteer = require('puppeteer-core');

// Makes, in dir, a certificate authority (ca.pem) and with it a certificate
// for 127.0.0.1 and localhost (server.pem: the certificate then the
// authority's, as nginx takes a chain; server.key its key), all P-256 keys
// valid for a day. Resolves to { ca, chain, key (the three files' paths),
// caPem, spki }: spki is the base64 SHA-256 of the server certificate's
// public key, as Chromium's --ignore-certificate-errors-spki-list takes it.
export function makeCertificates(dir) {
  const file = (name) => path.join(dir, name);
  const openssl = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  openssl('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-days', '1',
    '-subj', '/CN=Tanrelo test authority', '-keyout', 'ca.key', '-out', 'ca.pem',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign');
  openssl('req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-subj', '/CN=127.0.0.1',
    '-keyout', 'server.key', '-out', 'server.csr');
  fs.writeFileSync(file('server.ext'), ['basicConstraints=critical,CA:FALSE', 'keyUsage=critical,digitalSignature',
    'extendedKeyUsage=serverAuth', 'subjectAltName=IP:127.0.0.1,DNS:localhost', ''].join('\n'));
  openssl('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '1',
    '-extfile', 'server.ext', '-out', 'server.crt');
  const caPem = fs.readFileSync(file('ca.pem'), 'utf8');
  const serverPem = fs.readFileSync(file('server.crt'), 'utf8');
  fs.writeFileSync(file('server.pem'), serverPem + caPem);
  // nginx reads the key as nobody in the tests.
  fs.chmodSync(file('server.key'), 0o644);
  const der = new X509Certificate(serverPem).publicKey.export({ type: 'spki', format: 'der' });
  return {
    ca: file('ca.pem'), chain: file('server.pem'), key: file('server.key'), caPem,
    spki: createHash('sha256').update(der).digest('base64'),
  };
}

// One request over HTTPS that trusts only the authority caPem (and checks
// the certificate's name): resolves to { status, headers, body (text) }.
// options: method, headers, body (a string), tls (more options for node's
// https.request, maxVersion say).
export function httpsRequest(url, caPem, { method = 'GET', headers = {}, body = null, tls = {} } = {}) {
  return new Promise((resolve, reject) => {
    const request = https.request(url, { method, headers, ca: caPem, agent: false, ...tls }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { text += d; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: text, socket: res.socket }));
      res.on('error', reject);
    });
    request.on('error', reject);
    if (body !== null) request.end(body);
    else request.end();
  });
}

// A stream of server-sent events over HTTPS, read as it comes: resolves,
// once the answer's head is in (rejects when it is not within headMs), to
// { status, headers, events (every data line's JSON so far), next(test, ms)
// (the first event, from the start, that test accepts, waited for up to ms),
// close() }.
export function openEventStream(url, caPem, headers = {}, headMs = 10000) {
  return new Promise((resolve, reject) => {
    const events = [];
    const waiting = [];
    const late = setTimeout(() => {
      request.destroy();
      reject(new Error(`the stream's head did not come within ${headMs} ms (held by a buffer?)`));
    }, headMs);
    const request = https.get(url, { headers, ca: caPem, agent: false }, (res) => {
      clearTimeout(late);
      let buffered = '';
      res.setEncoding('utf8');
      res.on('data', (d) => {
        buffered += d;
        let end;
        while ((end = buffered.indexOf('\n\n')) >= 0) {
          const block = buffered.slice(0, end);
          buffered = buffered.slice(end + 2);
          const data = block.split('\n').filter((l) => l.startsWith('data:')).map((l) => l.slice(5).trim()).join('\n');
          if (data) events.push(JSON.parse(data));
        }
        for (const w of [...waiting]) w();
      });
      res.on('error', () => {});
      resolve({
        status: res.statusCode,
        headers: res.headers,
        events,
        next(test, ms) {
          return new Promise((found, missed) => {
            const look = () => {
              const event = events.find(test);
              if (!event) return false;
              clearTimeout(timer);
              waiting.splice(waiting.indexOf(look), 1);
              found(event);
              return true;
            };
            const timer = setTimeout(() => {
              waiting.splice(waiting.indexOf(look), 1);
              missed(new Error(`no such event within ${ms} ms; the stream brought ${JSON.stringify(events)}`));
            }, ms);
            waiting.push(look);
            look();
          });
        },
        close() { request.destroy(); },
      });
    });
    request.on('error', (e) => {
      clearTimeout(late);
      reject(e);
    });
  });
}

// Launches engine's browser so that it accepts the server certificate:
// Chromium with that certificate's key in --ignore-certificate-errors-spki-list
// (the certificate counts as valid, as for a service worker's script it
// must), Firefox with WebDriver's acceptInsecureCerts, WebKit likewise
// through its driver's capabilities. The engines' launchers (engines.mjs)
// take no options: the library's launch and the driver's session start are
// wrapped for this one launch.
export async function launchTrusting(engine, spki) {
  if (engine.name === 'webkit') {
    const start = WebDriverSession.start;
    WebDriverSession.start = (options) => start.call(WebDriverSession, {
      ...options,
      capabilities: { alwaysMatch: { ...options.capabilities.alwaysMatch, acceptInsecureCerts: true } },
    });
    try {
      return await engine.launch();
    } finally {
      WebDriverSession.start = start;
    }
  }
  const launch = puppeteer.launch;
  puppeteer.launch = (options) => launch(engine.name === 'chromium'
    ? { ...options, args: [...options.args, `--ignore-certificate-errors-spki-list=${spki}`] }
    : { ...options, acceptInsecureCerts: true });
  try {
    const browser = await engine.launch();
    assert.ok(browser, `${engine.name} did not start`);
    return browser;
  } finally {
    puppeteer.launch = launch;
  }
}
