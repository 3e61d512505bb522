// The terms of Emscripten's that a file of web/ names in its table (web/terms.js says
// what they are), for the tests that break each in turn.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'web');

export function termsOf(...files) {
  return files.flatMap((file) => {
    const source = fs.readFileSync(path.join(web, file), 'utf8');
    return [...source.matchAll(/^\s*term: '([^']+)',$/gm)].map((match) => match[1]);
  });
}
