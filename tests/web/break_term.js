// In test builds of the web programs alone: breaks the one term of Emscripten's that a test
// names, as a version of Emscripten that no longer held it would, so that the test sees
// the program refuse to run and name it (web/terms.js). The command for Node takes the
// term from BRINDLE_BREAK_TERM, on its program's thread, once the runtime is ready; the
// page takes it from the name of the listing file, less its .txt, as the run starts. Any
// other name breaks nothing.
const kBreakTerm = {
  ENVIRONMENT_IS_NODE: () => { ENVIRONMENT_IS_NODE = undefined; },
  HEAPU8: () => { HEAPU8 = undefined; },
  'Module.callMain': () => { delete Module.callMain; },
  'FS.open': () => { FS.open = undefined; },
  'FS.unlink': () => { FS.unlink = undefined; },
  'FS.read': () => { FS.read = undefined; },
  'FS.write': () => { FS.write = undefined; },
  'FS.ErrnoError': () => { FS.ErrnoError = undefined; },
  'WORKERFS.stream_ops.read': () => { delete WORKERFS.stream_ops.read; },
  'MEMFS.node_ops.mknod': () => { delete MEMFS.node_ops.mknod; },
  'stream.nfd': () => changeStreams((stream) => delete stream.nfd),
  'stream.seekable': () => changeStreams((stream) => delete stream.seekable),
  // Streams that take their operations from somewhere else than their node.
  'node.stream_ops': () => changeStreams((stream) => { stream.stream_ops = MEMFS.stream_ops; }),
  // A size and a time that come from somewhere else than the node's usedBytes and timestamp
  // (Object.assign: Debian 12's Emscripten cannot minify an object's spread).
  'node.usedBytes': () => changeStat((stat) => Object.assign(stat, { size: stat.size + 1 })),
  'node.timestamp': () => changeStat((stat) => Object.assign(stat, { mtime: new Date(0) })),
};

function changeStreams(change) {
  const open = FS.open;
  FS.open = (...args) => {
    const stream = open(...args);
    change(stream);
    return stream;
  };
}

function changeStat(change) {
  const stat = FS.stat;
  FS.stat = (...args) => change(stat(...args));
}

function breakTerm(term) {
  if (Object.hasOwn(kBreakTerm, term)) kBreakTerm[term]();
}

if (typeof process === 'object' && !require('worker_threads').isMainThread) {
  // Once the runtime is ready, just before the glue's own start, which checks the terms.
  Module.preRun = [() => {
    const start = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = () => {
      breakTerm(process.env.BRINDLE_BREAK_TERM);
      start();
    };
  }];
} else if (typeof self === 'object') {
  // Before the worker's own listener, which checks the terms.
  self.addEventListener('message', ({ data }) => breakTerm(data.file.name.replace(/\.txt$/, '')));
}
