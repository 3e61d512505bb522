// The command for Node, `node brindle.js INPUT OUTPUT`, keeps the native command's promises:
//
// - The program runs on a thread of its own, so that this one stays free to answer a signal
//   that ends the run (Ctrl-C, kill, a closed terminal), wherever the program is, even
//   waiting on its input, where nothing can stop its thread. This one takes away the file
//   the program was making (the page's temporary file), which the program's own signal
//   handler does in the native command, and ends the process as the signal would have.
// - A pipe or a FIFO is read from where it stands: Node would read every file at a position,
//   which they have not.
// - The program's thread ends with the status the program returns. Emscripten's own end of
//   a program (-sEXIT_RUNTIME) closes the standard streams it was given, which under
//   NODERAWFS are descriptors 0, 1 and 2: on a thread, the process's own, which the main
//   thread still writes to. So this file starts the program itself (-sINVOKE_RUN=0), and
//   the runtime is never shut down.
//
// What it leans on in Emscripten, besides what web/terms.js lists for every program, each
// checked on the program's thread before the program starts (checkTerms, web/terms.js):
const kTerms = [
  {
    term: 'Module.callMain',
    why: 'starts the program, and returns its exit status, which ends the thread',
    test: 'the end-to-end table, whose every row checks the status',
    holds: () => typeof Module.callMain === 'function',
  },
  {
    term: 'FS.open',
    why: 'the program\'s open() comes here with the path and flags it gave: the page\'s file ' +
      'is told by its flags (kCreateNew), and what is no regular file is read where it stands',
    test: 'the end-to-end rows of signals, and "a FIFO is read as it arrives"',
    holds: () => typeof FS.open === 'function',
  },
  {
    term: 'stream.nfd',
    why: 'a stream of the real file system holds Node\'s descriptor of it, which fstat is asked',
    test: 'the end-to-end row "a FIFO is read as it arrives"',
    holds: () => Number.isInteger(openedStream().nfd),
  },
  {
    term: 'stream.seekable',
    why: 'where it is false, NODERAWFS reads where the descriptor stands, not at a position',
    test: 'the end-to-end row "a FIFO is read as it arrives"',
    holds: () => openedStream().seekable === true,
  },
  {
    term: 'FS.unlink',
    why: 'the program\'s unlink() comes here: the page\'s file, taken away, is no longer noted',
    test: 'the end-to-end rows of signals',
    holds: () => typeof FS.unlink === 'function',
  },
  {
    term: 'FS.read',
    why: 'the program\'s read() comes here, the address in memory its third argument, which ' +
      'Emscripten 3.1.6 (Debian 12\'s) hands on as a signed number',
    test: 'the end-to-end table against the command whose heap starts past 2 GiB',
    holds: () => typeof FS.read === 'function',
  },
  {
    term: 'FS.write',
    why: 'as FS.read, for the program\'s write()',
    test: 'the end-to-end table against the command whose heap starts past 2 GiB',
    holds: () => typeof FS.write === 'function',
  },
];

const threads = require('worker_threads');

const kEndingSignals = ['SIGINT', 'SIGTERM', 'SIGHUP'];
// O_CREAT | O_EXCL, with which the program opens the page's temporary file, and no other
// (create_named_page_file in src/system/page_file_posix.cpp, which names this place too).
// Their values are Emscripten's C library's, which src/system/page_file_web.cpp checks as it
// is built.
const kCreateNew = 0o300;
// What the program thread notes of the file it makes, for this one to take away: its state,
// then the length and the bytes of its absolute path. Once this thread ends the run
// (kEnding), the program thread makes no more files, takes away one it was making as soon
// as it is made, and says so (kStopped).
const kNone = 0, kMaking = 1, kMade = 2, kEnding = 3, kStopped = 4;
const kPathBytes = 1 << 16;

if (threads.isMainThread) {
  // This thread runs no program: its WebAssembly is never made ready.
  Module.instantiateWasm = () => ({});
  runProgramOnItsOwnThread();
} else {
  Module.onRuntimeInitialized = runProgram;
}

function runProgramOnItsOwnThread() {
  const made = new SharedArrayBuffer(8 + kPathBytes);
  const program = new threads.Worker(__filename,
    { argv: process.argv.slice(2), workerData: { made } });
  program.on('exit', (status) => process.exit(status));
  program.on('error', (error) => {
    console.error(error);
    process.exit(1);
  });
  for (const signal of kEndingSignals) {
    process.on(signal, () => endBySignal(program, made, signal));
  }
}

// On the program's thread: the program's run, once every term holds, and the thread's end
// with its status.
function runProgram() {
  try {
    checkTerms('brindle.js', kTerms);
  } catch (error) {
    stopWith(error.message);
  }
  noteMadeFiles();
  readAndWriteAbove2GiB();
  const status = Module.callMain(process.argv.slice(2));
  if (!Number.isInteger(status)) stopWith(`brindle.js: Module.callMain returned ${status}, no exit status`);
  process.exit(status);
}

// Says why the command cannot run, on standard error as the program would, and ends it.
function stopWith(message) {
  require('fs').writeSync(2, message + '\n');
  process.exit(1);
}

// A stream of this file, opened as the program opens its listing, for what the terms say of
// the streams of the real file system.
let opened = null;
function openedStream() {
  if (!opened) {
    const stream = FS.open(__filename, 0);
    opened = { nfd: stream.nfd, seekable: stream.seekable };
    FS.close(stream);
  }
  return opened;
}

function endBySignal(program, made, signal) {
  program.removeAllListeners('exit');
  program.removeAllListeners('error');
  const state = new Int32Array(made, 0, 2);
  const was = Atomics.exchange(state, 0, kEnding);
  if (was === kMade) {
    // Its name is one the program chose at random, and nothing else made it.
    const path = new TextDecoder().decode(new Uint8Array(made, 8, state[1]));
    try {
      require('fs').unlinkSync(path);
    } catch (error) {
      // gone already
    }
  }
  if (was === kMaking) Atomics.wait(state, 0, kEnding, 1000);
  for (const each of kEndingSignals) process.removeAllListeners(each);
  process.kill(process.pid, signal);
}

// On the program's thread: notes the file the program makes, from before it is made until
// it is taken away, and stops where the run is ending; and opens whatever is no regular file
// to be read where it stands.
function noteMadeFiles() {
  const made = threads.workerData.made;
  const state = new Int32Array(made, 0, 2), pathBytes = new Uint8Array(made, 8);
  const fs = require('fs'), resolve = require('path').resolve;
  let noted = null;
  // Moves the state from one to another; where the run is ending instead, takes away the
  // file noted, where it has been made, and waits for the process to end.
  const note = (from, to) => {
    if (Atomics.compareExchange(state, 0, from, to) === from) return;
    if (from === kMaking && to === kMade) {
      try {
        fs.unlinkSync(noted);
      } catch (error) {
        // gone already
      }
    }
    Atomics.store(state, 0, kStopped);
    Atomics.notify(state, 0);
    for (;;) Atomics.wait(state, 0, kStopped);
  };
  const open = FS.open, unlink = FS.unlink;
  FS.open = function (path, flags, ...rest) {
    const making = (flags & kCreateNew) === kCreateNew;
    if (making) {
      noted = resolve(path);
      Atomics.store(state, 1, new TextEncoder().encodeInto(noted, pathBytes).written);
      note(kNone, kMaking);
    }
    let stream;
    try {
      stream = open.call(this, path, flags, ...rest);
    } catch (error) {
      if (making) note(kMaking, kNone);
      throw error;
    }
    if (making) note(kMaking, kMade);
    if (!fs.fstatSync(stream.nfd).isFile()) stream.seekable = false;
    return stream;
  };
  FS.unlink = function (path, ...rest) {
    unlink.call(this, path, ...rest);
    if (resolve(path) === noted) note(kMade, kNone);
  };
}

// On the program's thread: its reads and writes reach the whole of its memory. The
// program's addresses come to the file system as signed numbers, which Emscripten's own
// file systems take as unsigned, but its way to the real one does not: there, a read or a
// write at 2 GiB or above would fail.
function readAndWriteAbove2GiB() {
  for (const name of ['read', 'write']) {
    const call = FS[name];
    FS[name] = (stream, buffer, offset, ...rest) => call(stream, buffer, offset >>> 0, ...rest);
  }
}
