// The command for Node refuses to run where a term of Emscripten's that its glue leans on
// does not hold, and names it: each term of web/terms.js and web/node_command.js, broken
// in turn in the command's test build (faults.js), ends the run at once, before the
// program says a word, with status 1 and a message that names it (among those that rest on
// it), and leaves no file.
//
//   node terms_test.mjs TEST_BUILD_OF_THE_COMMAND
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { termsOf } from './terms_of.mjs';

const [command] = process.argv.slice(2);

// The command run on a small listing in a folder of its own, with term broken.
function runBreaking(term) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brindle-terms-'));
  try {
    fs.writeFileSync(path.join(folder, 'links.txt'), 'Title\nhttps://example.org/\nwords\n');
    const run = spawnSync('node', [command, 'links.txt', 'links'], { cwd: folder,
      env: { ...process.env, BRINDLE_FAULT: term } });
    return { status: run.status, messages: run.stderr.toString(),
      files: fs.readdirSync(folder).sort() };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

test('the test build converts where no term is broken', () => {
  const run = runBreaking('');
  assert.equal(run.status, 0, run.messages);
  assert.deepEqual(run.files, ['links.html', 'links.txt']);
});

const terms = termsOf('terms.js', 'node_command.js');
// Each file's first and last term, read from its table: the tests below are as many as the
// terms read.
test('the tables name the terms', () => assert.ok(
  ['ENVIRONMENT_IS_NODE', 'HEAPU8', 'Module.callMain', 'FS.write'].every((term) => terms.includes(term)),
  terms.join(', ')));

for (const term of terms) {
  test(`refuses to run without ${term}, and names it`, () => {
    const run = runBreaking(term);
    // A term that others rest on takes them with it.
    const refusal = /^brindle\.js cannot run with the Emscripten it was built with: it leans on (.+), which (is|are) not as it expects\n$/;
    assert.match(run.messages, refusal);
    assert.ok(run.messages.match(refusal)[1].split(', ').includes(term), run.messages);
    assert.equal(run.status, 1);
    assert.deepEqual(run.files, ['links.txt']);
  });
}
