// The page's worker: runs the program once on the listing the page hands it, as `brindle
// NAME OUTPUT` would run in a folder holding the listing, and tells the page as it goes:
// each line the program writes, how much of the listing has been read, and at the end the
// exit status, the page made and the start of it for the preview. A worker serves one
// run; the page starts another for the next, and ends one to cancel it.
//
// What it posts, each a message with its kind:
//   { kind: 'started' }                     the run's lock is held (see below)
//   { kind: 'said', text }                  a line the program wrote, or its last words
//   { kind: 'read', done, size }            bytes of the listing read so far, of size
//   { kind: 'sorting', links, pageFile }    every listing read: so many links to sort, for
//                                           the page's file of that name
//   { kind: 'written', links, of }          links of the page written so far, of so many
//   { kind: 'ended', status, pageFile, page, preview, links, previewLinks, binary,
//     unreadable, pageTrouble }
//                                           the run's end: the page, its file's name, and
//                                           its start as a Blob for the preview; or what
//                                           stood in the page's way, as the program named it
//                                           (PageTrouble in src/system/progress.h)
//   { kind: 'stopped', error }              the program could not run to its end
//
// What it leans on in Emscripten, besides what web/terms.js lists for every program, each
// checked before the program runs (checkTerms, web/terms.js):
const kTerms = [
  {
    term: 'Module.callMain',
    why: 'runs the program on the page\'s file, and returns its exit status',
    test: 'the browser test\'s every conversion',
    holds: () => typeof Module.callMain === 'function',
  },
  {
    term: 'FS.open',
    why: 'the program\'s open() comes here, with the path it gave, or that path made whole ' +
      'from the working folder (Emscripten 3.1.69): the listing, named as the user knows ' +
      'it, is opened from the folder it stands in (placeListing)',
    test: 'the browser test\'s every conversion',
    holds: () => typeof FS.open === 'function',
  },
  {
    term: 'FS.ErrnoError',
    why: 'what a file\'s operation throws fails the program\'s call with its errno (kEIO)',
    test: 'the browser test\'s "a file that changed after it was chosen"',
    holds: () => new FS.ErrnoError(kEIO).errno === kEIO,
  },
  {
    term: 'WORKERFS.stream_ops.read',
    why: 'the listing is read a window at a time by readListing, which takes its place',
    test: 'the browser test\'s every conversion',
    holds: () => typeof WORKERFS.stream_ops.read === 'function',
  },
  {
    term: 'node.stream_ops',
    why: 'a file\'s streams take their operations from its node\'s stream_ops, which ' +
      'placeListing and makePageFile set',
    test: 'the browser test\'s every conversion',
    holds: () => probeMemoryFile().ownRead,
  },
  {
    term: 'MEMFS.node_ops.mknod',
    why: 'every file made in the page\'s folder is made by it, then made a page file ' +
      '(makePageFile)',
    test: 'the browser test\'s every saved page',
    holds: () => typeof MEMFS.node_ops.mknod === 'function',
  },
  {
    term: 'node.usedBytes',
    why: 'MEMFS\'s size of a file, which appendToPage keeps as the page grows',
    test: 'the browser test\'s every saved page',
    holds: () => probeMemoryFile().size,
  },
  {
    term: 'node.timestamp',
    why: 'MEMFS\'s time of a file\'s last change, which appendToPage keeps',
    test: 'none but this check: the program does not ask',
    holds: () => probeMemoryFile().time,
  },
];

Module.stderr = takeMessageByte;
Module.stdout = () => {};
// Every listing is read, and the page will hold a link for each, on a line that begins with
// the bytes of linkStart, as no other line does.
let pageLinks = 0;
let linkStart = null;
Module.onListingsRead = (links, pageFile, entryOpening) => {
  pageLinks = links;
  linkStart = entryOpening;
  self.postMessage({ kind: 'sorting', links, pageFile });
};
let pageTrouble = null;
Module.onPageTrouble = (name) => {
  pageTrouble = name;
};
const runtimeReady = new Promise((resolve, reject) => {
  Module.onRuntimeInitialized = resolve;
  Module.onAbort = reject;
});

// The numbers of Emscripten's C library that this file uses, which
// src/system/page_file_web.cpp checks as it is built: errno's EIO, the bits of open()'s
// flags that say whether a file is read, written or both (O_RDONLY, O_WRONLY, O_RDWR), and
// their value for reading alone (O_RDONLY).
const kEIO = 29;
const kAccessMode = 3, kReadOnly = 0;

// What the terms say of MEMFS's files, tried once on a file made for it and taken away.
let probed = null;
function probeMemoryFile() {
  if (probed) return probed;
  const path = '/terms-probe';
  FS.writeFile(path, new Uint8Array([1, 2, 3]));
  const node = FS.lookupPath(path).node;
  node.usedBytes = 2;
  node.timestamp = 1000;
  const stat = FS.stat(path);
  node.stream_ops = Object.assign({}, node.stream_ops, { read: () => 0 });
  const stream = FS.open(path, kReadOnly);
  const read = FS.read(stream, new Uint8Array(3), 0, 3, 0);
  FS.close(stream);
  FS.unlink(path);
  probed = { size: stat.size === 2, time: stat.mtime.getTime() === 1000, ownRead: read === 0 };
  return probed;
}

// ---- The program's messages, posted a line at a time as it writes them.

const messageBytes = [];
const messageDecoder = new TextDecoder();
function takeMessageByte(byte) {
  if (byte === null) return;
  messageBytes.push(byte);
  if (byte === 10) postMessages();
}
function postMessages() {
  if (messageBytes.length === 0) return;
  const text = messageDecoder.decode(new Uint8Array(messageBytes.splice(0)), { stream: true });
  self.postMessage({ kind: 'said', text });
}

// ---- The listing: read from the user's file where it lies.

// The browser's file is read a window at a time: each read costs far more by the call than
// by the byte (115 MB in reads of 1 MiB took 1.9 s, in reads of 16 MiB 0.43 s).
const kWindowBytes = 16 << 20;
// A file that holds a NUL byte among its first bytes is no text: most text files never hold
// one, and most other files do early on.
const kTextSniffBytes = 8192;

const listing = {
  file: null,
  from: 0,                      // where the window read last lies in the file
  window: new Uint8Array(0),
  binary: false,
  unreadable: null,             // the name of the browser's error, where reading failed
};

function readWindow(position) {
  try {
    const bytes = new FileReaderSync().readAsArrayBuffer(
      listing.file.slice(position, position + kWindowBytes));
    return new Uint8Array(bytes);
  } catch (error) {
    // NotReadableError: the file changed after it was chosen; NotFoundError: it is gone.
    listing.unreadable = error.name;
    throw new FS.ErrnoError(kEIO);
  }
}

function readListing(stream, buffer, offset, length, position) {
  const end = listing.from + listing.window.length;
  if (position < listing.from || position >= end) {
    if (position >= listing.file.size) return 0;
    listing.window = readWindow(position);
    listing.from = position;
    if (position === 0) listing.binary = listing.window.subarray(0, kTextSniffBytes).includes(0);
    self.postMessage({ kind: 'read', done: position + listing.window.length,
      size: listing.file.size });
  }
  const start = position - listing.from;
  const count = Math.min(length, listing.window.length - start);
  buffer.set(listing.window.subarray(start, start + count), offset);
  return count;
}

// The listing stands in a folder of its own, apart from the one where the page is made,
// so that the two may have the same name; the program opens it by the name the user knows,
// from the page's folder, where it works.
function placeListing(file) {
  listing.file = file;
  FS.mkdir('/listing');
  FS.mount(WORKERFS, { files: [file] }, '/listing');
  const path = '/listing/' + file.name;
  FS.lookupPath(path).node.stream_ops = Object.assign({}, WORKERFS.stream_ops, { read: readListing });
  const names = [file.name, kPageFolder + '/' + file.name];
  const open = FS.open;
  FS.open = (name, flags, ...rest) => open(
    names.includes(name) && (flags & kAccessMode) === kReadOnly ? path : name, flags, ...rest);
}

// ---- The folder where the page is made.

const kPageFolder = '/page';

// Its files are MEMFS's, but what is written to them goes into Blobs as it comes, by way of
// a block that is filled and emptied again: MEMFS would copy a growing file whole each time
// it grew by an eighth (3.4 s of a 6 s run on a million links), and memory that is new to
// the process costs more to fill than memory used again. The program writes its page from
// start to end and never reads it.
const kGatherBytes = 32 << 20;

const PAGEFS = {
  mount(mount) {
    const root = MEMFS.mount(mount);
    root.node_ops = Object.assign({}, root.node_ops, { mknod: makePageFile });
    return root;
  },
};

function makePageFile(parent, name, mode, dev) {
  const node = MEMFS.node_ops.mknod(parent, name, mode, dev);
  if (FS.isFile(mode)) {
    node.stream_ops = Object.assign({}, node.stream_ops, { read: refuse, write: appendToPage });
    node.pieces = [];  // Blobs of what was written, in order
    node.gathered = new Uint8Array(kGatherBytes);
    node.gatheredBytes = 0;
    node.links = new LinkCounter(linkStart);
  }
  return node;
}

function refuse() {
  throw new FS.ErrnoError(kEIO);
}

function appendToPage(stream, buffer, offset, length, position) {
  const node = stream.node;
  if (position !== node.usedBytes) refuse();
  const bytes = buffer.subarray(offset, offset + length);
  node.links.add(bytes);
  self.postMessage({ kind: 'written', links: node.links.links, of: pageLinks });
  for (let at = 0; at < length;) {
    if (node.gatheredBytes === kGatherBytes) emptyGathered(node);
    const count = Math.min(length - at, kGatherBytes - node.gatheredBytes);
    node.gathered.set(bytes.subarray(at, at + count), node.gatheredBytes);
    node.gatheredBytes += count;
    at += count;
  }
  node.usedBytes += length;
  node.timestamp = Date.now();
  return length;
}

function emptyGathered(node) {
  node.pieces.push(new Blob([node.gathered.subarray(0, node.gatheredBytes)]));
  node.gatheredBytes = 0;
}

// The whole file, once written.
function blobOf(node) {
  emptyGathered(node);
  return new Blob(node.pieces, { type: 'text/html' });
}

// ---- What the page holds.

// The preview shows the page's first links: a page of a million would freeze the tab.
const kPreviewLinks = 1000;
// The preview's copy of the page opens its links in a new tab, outside the preview, and
// runs no script, not even from a link to javascript:; the page saved has neither.
const kPreviewHead = '<meta http-equiv="Content-Security-Policy" content="script-src \'none\'">' +
  '<base target="_blank">';

// Counts the page's links as its bytes go by, each a line that begins with the bytes of
// start, and notes where the preview ends: at the start of the line after its last link,
// or at the page's end.
class LinkCounter {
  constructor(start) {
    this.start = start;
    this.links = 0;
    this.previewEnd = null;
    this.passed = 0;     // bytes gone by
    this.lineStart = 0;  // where the line last begun begins
    this.matched = 0;    // bytes of start matched there, or -1
  }

  add(bytes) {
    const { start } = this;
    let { links, matched, lineStart } = this;
    for (let at = 0; at < bytes.length;) {
      if (matched < 0) {
        const lineEnd = bytes.indexOf(10, at);
        if (lineEnd < 0) break;
        at = lineEnd + 1;
        lineStart = this.passed + at;
        matched = 0;
      } else if (bytes[at++] !== start[matched]) {
        matched = -1;
      } else if (++matched === start.length) {
        if (links === kPreviewLinks) this.previewEnd = lineStart;
        links++;
        matched = -1;
      }
    }
    Object.assign(this, { links, matched, lineStart });
    this.passed += bytes.length;
  }
}

// ---- The run.

// The page learns that the worker has gone, however it went, when the browser frees the
// lock it held: a worker that dies says nothing.
function holdLock(name) {
  if (!name || !self.navigator.locks) return Promise.resolve();
  return new Promise((held) => {
    navigator.locks.request(name, () => {
      held();
      return new Promise(() => {});
    });
  });
}

function runProgram(file, output) {
  placeListing(file);
  FS.mkdir(kPageFolder);
  FS.mount(PAGEFS, {}, kPageFolder);
  FS.chdir(kPageFolder);
  const status = Module.callMain([file.name, output]);
  if (!Number.isInteger(status)) throw new Error(`Module.callMain returned ${status}, no exit status`);
  postMessages();
  const result = { kind: 'ended', status, binary: listing.binary,
    unreadable: listing.unreadable, pageTrouble };
  if (status !== 0) return result;
  // The page is the one file the program leaves in the folder after a run that succeeded.
  const [name] = FS.readdir(kPageFolder).filter((entry) => entry !== '.' && entry !== '..');
  const node = FS.lookupPath(name).node;
  const page = blobOf(node), counted = node.links;
  const previewed = page.slice(0, counted.previewEnd === null ? page.size : counted.previewEnd);
  return Object.assign(result, { pageFile: name, page,
    preview: new Blob([kPreviewHead, previewed], { type: 'text/html' }), links: counted.links,
    previewLinks: Math.min(counted.links, kPreviewLinks) });
}

self.onmessage = async ({ data }) => {
  try {
    await holdLock(data.lock);
    self.postMessage({ kind: 'started' });
    await runtimeReady;
    checkTerms('This page', kTerms);
    self.postMessage(runProgram(data.file, data.output));
  } catch (error) {
    postMessages();
    self.postMessage({ kind: 'stopped', error: String(error && error.message || error) });
  }
};
