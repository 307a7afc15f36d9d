// The page's security policy as web/make/policy.py writes it, the one place
// it is written: the header of the folder's files, the page's own <meta>
// policy, and the header of the page in one file.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SCRIPT = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'make', 'policy.py');

function policy(kind) {
  return execFileSync('python3', [SCRIPT, kind], { encoding: 'utf8' }).trim();
}

export const SERVED_POLICY = policy('served');
export const PAGE_POLICY = policy('page');
export const ONE_FILE_POLICY = policy('one-file');

// A policy as { directive: [sources] }.
export function directivesOf(text) {
  return Object.fromEntries(text.split(';').map((d) => d.trim().split(/\s+/)).map(([k, ...v]) => [k, v]));
}
