// What the web build's glue leans on in Emscripten's insides, checked as each program
// starts: the glue's own files (web/node_command.js, web/worker.js) open with tables of the
// terms they lean on, and this one holds those of the program's own JavaScript, in
// src/system/*_web.cpp, which both programs hold. Emscripten changes its insides from one
// version to the next without a word; where a term no longer holds, the program stops
// before it runs, naming the term, rather than end with a wrong status or make nothing.
//
// A row: the term, why the glue leans on it, the test that shows it working, and how it is
// checked. tests/web/faults.js breaks each term in turn, by name, in a test build of
// each program, and the tests see each program refuse to run (tests/web/terms_test.mjs,
// and the browser test for the page).
const kProgramTerms = [
  {
    term: 'ENVIRONMENT_IS_NODE',
    why: 'the page file asks Node for its link under Node, and moves it in memory in a ' +
      'browser (src/system/page_file_web.cpp)',
    test: 'every end-to-end row that makes a page, and the browser test\'s saves',
    holds: () => typeof ENVIRONMENT_IS_NODE === 'boolean',
  },
  {
    term: 'HEAPU8',
    why: 'the program\'s memory, from which the link\'s opening is copied for the page ' +
      '(src/system/progress_web.cpp)',
    test: 'the browser test\'s link counts',
    holds: () => HEAPU8 instanceof Uint8Array,
  },
];

// The terms of rows that do not hold, by name.
function brokenTerms(rows) {
  return rows.filter((row) => {
    try {
      return !row.holds();
    } catch (error) {
      return true;
    }
  }).map((row) => row.term);
}

// Throws an error naming each term of rows, or of the program's own, that does not hold.
function checkTerms(program, rows) {
  const broken = brokenTerms(kProgramTerms.concat(rows));
  if (broken.length === 0) return;
  throw new Error(`${program} cannot run with the Emscripten it was built with: it leans on ` +
    `${broken.join(', ')}, which ${broken.length === 1 ? 'is' : 'are'} not as it expects`);
}
