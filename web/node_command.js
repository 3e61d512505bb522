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
    why: 'the program\'s open() comes here: what is no regular file is read where it stands',
    test: 'the end-to-end row "a FIFO is read as it arrives"',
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

// The page's temporary file, in memory both threads share: the program's thread notes it
// (src/system/pending_file.h, by way of src/system/pending_file_web.cpp), and this one, where
// a signal ends the run, takes it away. Its states, and who moves it:
//
//            note            made
//     None -------> Making -------> Made          the program's thread
//      ^              |               |
//      +----forget----+----forget-----+
//
//     any state ---end---> Ending                 this thread, at a signal: from Made it takes
//                                                 the file away; from Making it waits, a
//                                                 second at most, for Stopped
//     Ending ---the program's next step---> Stopped
//                                                 the program's thread: it takes away a file
//                                                 it has just made, and makes no more
//
// Then the length of the file's absolute path, and its bytes.
const kNone = 0, kMaking = 1, kMade = 2, kEnding = 3, kStopped = 4;
const kPathBytes = 1 << 16;

class PendingFile {
  static shared() {
    return new SharedArrayBuffer(8 + kPathBytes);
  }

  constructor(shared) {
    this.state = new Int32Array(shared, 0, 2);
    this.pathBytes = new Uint8Array(shared, 8);
    this.path = null;  // the program's thread's own: the file it noted
    this.noted = kNone;
  }

  // On the program's thread, as the program notes, makes and forgets its file.
  note(path) {
    const absolute = require('path').resolve(path);
    const { read, written } = new TextEncoder().encodeInto(absolute, this.pathBytes);
    if (read < absolute.length) return false;
    this.path = absolute;
    Atomics.store(this.state, 1, written);
    this.move(kMaking);
    return true;
  }

  made() {
    this.move(kMade);
  }

  forget() {
    this.move(kNone);
  }

  // Where the run is ending instead, takes away the file just made, and waits for the
  // process to end.
  move(to) {
    const from = this.noted;
    this.noted = to;
    if (Atomics.compareExchange(this.state, 0, from, to) === from) return;
    if (to === kMade) {
      try {
        require('fs').unlinkSync(this.path);
      } catch (error) {
        // gone already
      }
    }
    Atomics.store(this.state, 0, kStopped);
    Atomics.notify(this.state, 0);
    for (;;) Atomics.wait(this.state, 0, kStopped);
  }

  // On the main thread, at a signal: ends the run's files, taking away the one made.
  end() {
    const was = Atomics.exchange(this.state, 0, kEnding);
    if (was === kMade) {
      // Its name is one the program chose at random, and nothing else made it.
      const length = Atomics.load(this.state, 1);
      const path = new TextDecoder().decode(this.pathBytes.slice(0, length));
      try {
        require('fs').unlinkSync(path);
      } catch (error) {
        // gone already
      }
    }
    if (was === kMaking) Atomics.wait(this.state, 0, kEnding, 1000);
  }
}

if (threads.isMainThread) {
  // This thread runs no program: its WebAssembly is never made ready.
  Module.instantiateWasm = () => ({});
  runProgramOnItsOwnThread();
} else {
  Module.onRuntimeInitialized = runProgram;
}

function runProgramOnItsOwnThread() {
  const shared = PendingFile.shared();
  const program = new threads.Worker(__filename,
    { argv: process.argv.slice(2), workerData: { shared } });
  program.on('exit', (status) => process.exit(status));
  program.on('error', (error) => {
    console.error(error);
    process.exit(1);
  });
  for (const signal of kEndingSignals) {
    process.on(signal, () => endBySignal(program, new PendingFile(shared), signal));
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
  Module.pendingFile = new PendingFile(threads.workerData.shared);
  readPipesWhereTheyStand();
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

function endBySignal(program, pendingFile, signal) {
  program.removeAllListeners('exit');
  program.removeAllListeners('error');
  pendingFile.end();
  for (const each of kEndingSignals) process.removeAllListeners(each);
  process.kill(process.pid, signal);
}

// On the program's thread: whatever is no regular file is read where it stands.
function readPipesWhereTheyStand() {
  const open = FS.open, fs = require('fs');
  FS.open = function (...args) {
    const stream = open.apply(this, args);
    if (!fs.fstatSync(stream.nfd).isFile()) stream.seekable = false;
    return stream;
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
