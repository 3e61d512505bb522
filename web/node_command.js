// The command for Node, `node brindle.js INPUT OUTPUT`, keeps the native command's promises:
//
// - The program runs on a thread of its own, so that this one stays free to answer a signal
//   that ends the run (Ctrl-C, kill, a closed terminal), wherever the program is, even
//   waiting on its input, where nothing can stop its thread. This one takes away the file
//   the program was making (the page's temporary file), which the program's own signal
//   handler does in the native command, and ends the process as the signal would have.
// - A pipe or a FIFO is read from where it stands: Node would read every file at a position,
//   which they have not.

const threads = require('worker_threads');

const kEndingSignals = ['SIGINT', 'SIGTERM', 'SIGHUP'];
// O_CREAT | O_EXCL, with which the program opens the page's temporary file, and no other
// (create_named_page_file in src/system/page_file_posix.cpp, which names this place too).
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
  Module.preRun = [noteMadeFiles, readAndWriteAbove2GiB];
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
