// The command for Node, `node brindle.js INPUT OUTPUT`, keeps the native command's promises:
//
// - The program runs on a thread of its own, so that this one stays free to answer a signal
//   that ends the run (Ctrl-C, kill, a closed terminal). It stops the program, takes away
//   the file the program was making (the page's temporary file), which the program's own
//   signal handler does in the native command, and ends as the signal would have ended it.
// - A pipe or a FIFO is read from where it stands: Node would read every file at a position,
//   which they have not.

const threads = require('worker_threads');

const kEndingSignals = ['SIGINT', 'SIGTERM', 'SIGHUP'];
const kCreateNew = 0o300;  // O_CREAT | O_EXCL, as the program makes a file of its own
// What the program thread notes of the file it makes, for this one to read when it has
// stopped it: its state, then the length and the bytes of its absolute path.
const kNone = 0, kMaking = 1, kMade = 2;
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

async function endBySignal(program, made, signal) {
  program.removeAllListeners('exit');
  await program.terminate();
  const noted = new Int32Array(made, 0, 2);
  if (noted[0] !== kNone) {
    // A file noted while it was being made is ours too: its name is one the program chose
    // at random, and nothing else made it in that moment.
    const path = new TextDecoder().decode(new Uint8Array(made, 8, noted[1]));
    try {
      require('fs').unlinkSync(path);
    } catch (error) {
      // gone already, or never made
    }
  }
  for (const each of kEndingSignals) process.removeAllListeners(each);
  process.kill(process.pid, signal);
}

// On the program's thread: notes the file the program makes, from before it is made until
// it is taken away; and opens whatever is no regular file to be read where it stands.
function noteMadeFiles() {
  const made = threads.workerData.made;
  const state = new Int32Array(made, 0, 2), pathBytes = new Uint8Array(made, 8);
  const fs = require('fs'), resolve = require('path').resolve;
  let noted = null;
  const note = (path, newState) => {
    if (newState === kMaking) {
      noted = resolve(path);
      Atomics.store(state, 1, new TextEncoder().encodeInto(noted, pathBytes).written);
    }
    Atomics.store(state, 0, newState);
  };
  const open = FS.open, unlink = FS.unlink;
  FS.open = function (path, flags, ...rest) {
    const making = (flags & kCreateNew) === kCreateNew;
    if (making) note(path, kMaking);
    let stream;
    try {
      stream = open.call(this, path, flags, ...rest);
    } catch (error) {
      if (making) note(null, kNone);
      throw error;
    }
    if (making) note(path, kMade);
    if (!fs.fstatSync(stream.nfd).isFile()) stream.seekable = false;
    return stream;
  };
  FS.unlink = function (path, ...rest) {
    unlink.call(this, path, ...rest);
    if (resolve(path) === noted) note(null, kNone);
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
