// In test builds of the web programs alone: makes the one fault that a test names, as the
// run would meet it. A term of Emscripten's that the glue leans on is broken, as a version
// of Emscripten without it would have it, and the test sees the program refuse to run and
// name it (web/terms.js); a step of the page's file fails in the browser's memory, as a
// full memory would fail it, and the test sees the page say what stood in the way. The
// command for Node takes the fault's name from BRINDLE_FAULT, on its program's thread, once
// the runtime is ready; the page takes it from the name of the listing file, less its .txt,
// as the run starts. Any other name makes no fault.
const kFaults = {
  ENVIRONMENT_IS_NODE: () => { ENVIRONMENT_IS_NODE = undefined; },
  HEAPU8: () => { HEAPU8 = undefined; },
  'Module.callMain': () => { delete Module.callMain; },
  'FS.open': () => { FS.open = undefined; },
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
  // The page's steps in the browser's memory, in the folder where it is made (as the path
  // comes whole or as the program gave it): its name looked up, its file made (O_CREAT),
  // its name given.
  'page-name-unusable': () => failFor('lstat', (path) => inPageFolder(path) && path.endsWith('.html')),
  'page-file-not-made': () => failFor('open', (path, flags) => inPageFolder(path) && (flags & 0o100) !== 0),
  'page-name-not-given': () => failFor('rename', inPageFolder),
};

function inPageFolder(path) {
  return !path.startsWith('/') || path.startsWith('/page/');
}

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

// FS[call] fails with an input or output error (errno 29) where failing(...its arguments).
function failFor(call, failing) {
  const original = FS[call];
  FS[call] = (...args) => {
    if (failing(...args)) throw new FS.ErrnoError(29);
    return original(...args);
  };
}

function makeFault(name) {
  if (Object.hasOwn(kFaults, name)) kFaults[name]();
}

if (typeof process === 'object' && !require('worker_threads').isMainThread) {
  // Once the runtime is ready, just before the glue's own start, which checks the terms.
  Module.preRun = [() => {
    const start = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = () => {
      makeFault(process.env.BRINDLE_FAULT);
      start();
    };
  }];
} else if (typeof self === 'object') {
  // Before the worker's own listener, which checks the terms.
  self.addEventListener('message', ({ data }) => makeFault(data.file.name.replace(/\.txt$/, '')));
}
