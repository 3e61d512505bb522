// The page: takes the user's listing, runs Brindle on it in a worker, and shows what
// Brindle says as it says it and how much of the file it has read; at the end, a line in
// the page's own words on what came of it, and on success a button that saves the whole
// page and a preview of its first links.
'use strict';

const form = document.getElementById('convert');
const fileInput = document.getElementById('listing');
const nameInput = document.getElementById('page-name');
const runButton = document.getElementById('run');
const cancelButton = document.getElementById('cancel');
const saveButton = document.getElementById('save');
const statusLine = document.getElementById('status');
const reading = document.getElementById('reading');
const readingLabel = document.getElementById('reading-label');
const progress = document.getElementById('progress');
const messages = document.getElementById('messages');
const previewSection = document.getElementById('preview-section');
const preview = document.getElementById('preview');
const previewPart = document.getElementById('preview-part');
const dropCover = document.getElementById('drop-cover');

// The worker is made from the text the page holds, as a page opened from disk may not
// load a script file.
const workerUrl = URL.createObjectURL(new Blob(
  [document.getElementById('worker-script').textContent], { type: 'text/javascript' }));

const kAskForListing = 'Is it a listing file (three lines for each link)?';
const numbers = new Intl.NumberFormat('en-US');

// The listing chosen: a handle where the browser gives one, through which every run reads
// the file as it is then; else the file as it was when chosen, which the browser refuses
// to read once it has changed.
let chosen = null;       // { name, handle } or { name, file }
let run = null;          // the last run started (class Run), going or ended
let made = null;         // the last page made: its file's name, and object URLs of it and its preview
let startedName = null;  // the page name of the last run asked for

// A page's name is a file name on the user's system, which the browser saves the page
// under: one that holds a character no system's file names may hold, or begins with one
// that hides a file or means the home folder, or names a device on Windows, the browser
// changes or refuses, each browser in its own way (Chromium saves a:b.html as a_b.html, and
// .x.html as x.html). The page refuses such a name rather than save under another. The
// empty name, . and .. are the program's to refuse. The devices are the Windows program's,
// which refuses them too (names_a_device in src/system/page_file_windows.cpp).
const kNotInFileNames = /[\\/:*?"<>|\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/u;
const kNotFirst = /^[.~\s]/u;
const kDevice = /^(con|prn|aux|nul|conin\$|conout\$|com[1-9]|lpt[1-9]) *(\.|$)/i;
const kUnsavable = 'The browser cannot save a page named NAME: a page name may not hold ' +
  '\\ / : * ? " < > | or a control character, begin with a dot, a ~ or a space, or name a ' +
  'device, as CON does; choose another.';

function savable(name) {
  if (['', '.', '..'].includes(name)) return true;
  return !kNotInFileNames.test(name) && !kNotFirst.test(name) && !kDevice.test(name);
}

// What the program adds to its output argument to name the page (kPageSuffix in src/page.h):
// the page asks the browser to save a name before the program is run.
const kPageSuffix = '.html';

// The longest page name, in bytes of UTF-8, that every browser saves as it stands. A
// browser writes a download under its name and a suffix of its own, and that must fit in
// the file system's 255 bytes: Chromium (.crdownload) saved names of up to 244 bytes with
// .html, and nothing at all, without a word, for longer ones; Firefox (.part) saved up to
// 250, and cut longer ones short.
const kLongestPageName = 244 - kPageSuffix.length;
const kTooLong = 'The browser cannot save a page whose name is longer than ' + kLongestPageName +
  ' bytes (a letter beyond ASCII takes two to four): this one has BYTES; choose a shorter one.';
const utf8 = new TextEncoder();

function bytesOf(name) {
  return utf8.encode(name).length;
}

// links.txt gives links; a name with no extension is kept whole. What the browser would
// not save as it stands is put as it would be, and a name too long is cut short.
function pageNameFor(fileName) {
  const dot = fileName.lastIndexOf('.');
  let name = (dot > 0 ? fileName.slice(0, dot) : fileName)
    .replace(new RegExp(kNotInFileNames, 'gu'), '_');
  if (kNotFirst.test(name) || kDevice.test(name)) name = '_' + name;
  const letters = [...name];
  while (bytesOf(letters.join('')) > kLongestPageName) letters.pop();
  return letters.join('');
}

function choose(listing) {
  chosen = listing;
  nameInput.value = pageNameFor(listing.name);
  convert();
}

function forgetPage() {
  previewSection.hidden = true;
  saveButton.hidden = true;
  preview.removeAttribute('src');
  if (made) {
    URL.revokeObjectURL(made.page);
    URL.revokeObjectURL(made.preview);
  }
  made = null;
}

// ---- What the run shows as it goes.

function showStatus(text, { working = false, failed = false } = {}) {
  statusLine.textContent = text;
  statusLine.classList.toggle('working', working);
  statusLine.classList.toggle('error', failed);
  cancelButton.hidden = !working;
  document.body.setAttribute('aria-busy', String(working));
}

// The program's words, a line at a time as they come, each with its own line end. The
// banner, up to its empty line, is shown dimmed.
function showSaid(current, text) {
  for (const line of text.match(/[^\n]*\n|[^\n]+$/g) ?? []) {
    const row = document.createElement('span');
    row.textContent = line;
    if (current.inBanner) row.className = 'banner';
    if (line.trim() === '') current.inBanner = false;
    messages.append(row);
  }
}

// After a failure, the last line the program wrote is the error that ended the run.
function markError() {
  const rows = [...messages.children].filter((row) => row.textContent.trim() !== '');
  rows.at(-1)?.classList.add('error');
}

// The step the run is in, and how far it has come where that can be known: how much of the
// file is read, and how many of the page's links are written. A bar without a value shows
// only that the step goes on, as the sorting does.
function showProgress(label, done = null, size = 0) {
  readingLabel.textContent = label;
  if (done === null) {
    progress.removeAttribute('value');
  } else {
    progress.max = Math.max(size, 1);
    progress.value = Math.min(done, size);
  }
  reading.hidden = false;
}

// ---- The run.

// One run of the program on a listing, from its start to its end, which comes once, however
// many things end it: the program's end, Cancel, another run begun, an error of the page's,
// the worker gone. What comes from a run that has ended is let go.
class Run {
  constructor(name) {
    this.name = name;      // the listing's
    this.pageFile = null;  // the page's file name, once the worker gives it
    this.worker = null;
    this.inBanner = true;  // the program's words are still its banner
    this.ended = false;
    showStatus('Converting ' + name + '…', { working: true });
    showProgress('Reading ' + name, 0, 1);
  }

  // Ends the run and says how it ended; true where it was going.
  end(text, failed) {
    if (this.ended) return false;
    this.ended = true;
    this.worker?.terminate();
    reading.hidden = true;
    showStatus(text, { failed });
    return true;
  }

  stop(why) {
    this.end('The conversion stopped: ' + why.replace(/\.$/, '') + '.', true);
  }
}

// What became of a run that ran to its end, in the page's words.
function outcomeOf(result) {
  if (result.status === 0) {
    if (result.links === 0) return 'No links were found in this file. ' + kAskForListing;
    if (result.binary) {
      return 'This file does not look like text: ' + (result.links === 1
        ? 'the link found in it is probably no link. '
        : 'the ' + linkCount(result.links) + ' found in it are probably not links. ') +
        kAskForListing;
    }
    return linkCount(result.links) + ', sorted by title. Save the page below.';
  }
  // Chromium's names, then Firefox's.
  if (result.unreadable === 'NotReadableError') {
    return 'The file changed after it was chosen; choose it again.';
  }
  if (['NotFoundError', 'NS_ERROR_FILE_NOT_FOUND'].includes(result.unreadable)) {
    return 'The file is no longer where it was chosen; choose it again.';
  }
  if (result.unreadable) return 'The file could not be read; choose it again.';
  return kPageTroubles[result.pageTrouble] ?? 'Not converted: the marked message below says why.';
}

// What stood in the page's way, where the program says only "Error making output", as it
// tells the worker (PageTrouble in src/system/progress.h). The first is the program's rule
// for a name (check_page_name in src/page.cpp, which names this place too); the rest are
// steps in the browser's memory, where the page is made.
const kShortOfMemory = 'in the browser\'s memory, which may be full: close other tabs or ' +
  'windows, and convert again.';
const kPageTroubles = {
  'name-refused': 'The page name cannot be used: it may not be empty, hold a slash, or be . ' +
    'or ..; choose another.',
  'name-unusable': 'The page name could not be looked up in the browser\'s memory; choose ' +
    'another, and convert again.',
  'file-not-made': 'The page could not be made ' + kShortOfMemory,
  'name-not-given': 'The page was written, but could not be given its name ' + kShortOfMemory,
};

function linkCount(links) {
  return numbers.format(links) + (links === 1 ? ' link' : ' links');
}

function finishRun(current, result) {
  const failed = result.status !== 0;
  if (failed) markError();
  // A file the browser will no longer read must be chosen again, and the plain control
  // takes a file as chosen only where it is not the one it holds.
  if (result.unreadable) {
    chosen = null;
    fileInput.value = '';
  }
  current.end(outcomeOf(result), failed);
  if (!failed) showPage(result);
}

function showPage(result) {
  made = { name: result.pageFile, page: URL.createObjectURL(result.page),
    preview: URL.createObjectURL(result.preview) };
  preview.src = made.preview;
  previewPart.hidden = result.previewLinks === result.links;
  previewPart.textContent = 'The preview shows the first ' + numbers.format(result.previewLinks) +
    ' of ' + numbers.format(result.links) + ' links; the saved page holds them all.';
  previewSection.hidden = false;
  saveButton.textContent = 'Save ' + made.name;
  saveButton.hidden = false;
}

// The page learns that the worker has gone, however it went (a worker that dies says
// nothing), when the browser gives it the lock that the worker held.
function watchWorker(current, lock) {
  if (!navigator.locks) return;
  navigator.locks.request(lock, () => {
    current.stop('the browser ended it');
  });
}

function listen(current, worker, lock) {
  worker.onmessage = ({ data }) => {
    if (current.ended) return;
    if (data.kind === 'started') watchWorker(current, lock);
    else if (data.kind === 'said') showSaid(current, data.text);
    else if (data.kind === 'read') showProgress('Reading ' + current.name, data.done, data.size);
    else if (data.kind === 'sorting') showSorting(current, data);
    else if (data.kind === 'written') showProgress('Writing ' + current.pageFile, data.links, data.of);
    else if (data.kind === 'ended') finishRun(current, data);
    else if (data.kind === 'stopped') current.stop(data.error);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    current.stop(event.message || 'the worker failed');
  };
  worker.onmessageerror = () => current.stop('a message from the worker could not be read');
}

// Every listing is read: the page's file has its name, and its links are to be sorted.
function showSorting(current, { links, pageFile }) {
  current.pageFile = pageFile;
  showProgress('Sorting ' + linkCount(links));
}

async function convert() {
  run?.end('', false);
  if (!chosen) {
    showStatus('Choose a listing file to convert.');
    fileInput.focus();
    return;
  }
  forgetPage();
  messages.replaceChildren();
  const output = nameInput.value;
  startedName = output;
  const refusal = !savable(output) ? kUnsavable.replace('NAME', () => output + kPageSuffix)
    : bytesOf(output) > kLongestPageName ? kTooLong.replace('BYTES', bytesOf(output)) : null;
  if (refusal) {
    showStatus(refusal, { failed: true });
    nameInput.focus();
    return;
  }
  const current = run = new Run(chosen.name);
  let file;
  try {
    file = chosen.handle ? await chosen.handle.getFile() : chosen.file;
  } catch (error) {
    current.end(outcomeOf({ status: 1, unreadable: error.name }), true);
    return;
  }
  if (current.ended) return;  // cancelled, or another run begun, meanwhile
  const lock = 'brindle-run-' + Math.random().toString(36).slice(2) + '-' + Date.now();
  current.worker = new Worker(workerUrl);
  listen(current, current.worker, lock);
  current.worker.postMessage({ file, output, lock });
}

function cancel() {
  if (run?.end('Cancelled.', false)) fileInput.focus();
}

function save() {
  const link = document.createElement('a');
  link.href = made.page;
  link.download = made.name;
  link.click();
}

// An error anywhere in the page's script ends the run in progress, which would otherwise
// never end.
window.addEventListener('error', (event) => run?.stop(event.message || 'the page met an error'));
window.addEventListener('unhandledrejection', (event) =>
  run?.stop(String(event.reason?.message ?? event.reason)));

// ---- Choosing the listing.

fileInput.addEventListener('change', () => {
  const file = fileInput.files[0];
  if (file) choose({ name: file.name, file });
});

// Where the browser's file picker gives a handle, it stands in for the plain control's
// own, whose file it shows once chosen.
let usePicker = typeof window.showOpenFilePicker === 'function';
// Where it does not, a browser keeps the file as it was chosen. Firefox reads an edited file
// only as far as it was long then, without a word, and tells the page nothing of the edit
// (a File's size and time stay as they were): the page can only say so beside the control.
document.getElementById('listing-hint').hidden = usePicker;
async function pickFile() {
  let handle;
  try {
    [handle] = await window.showOpenFilePicker();
  } catch (error) {
    if (error.name === 'AbortError') return;  // the user closed the picker
    // Refused here, as in a frame that may not open it: the plain control takes over.
    usePicker = false;
    fileInput.click();
    return;
  }
  choose({ name: handle.name, handle });
  const transfer = new DataTransfer();
  transfer.items.add(await handle.getFile().catch(() => new File([], handle.name)));
  fileInput.files = transfer.files;
}
fileInput.addEventListener('click', (event) => {
  if (!usePicker) return;
  event.preventDefault();
  pickFile();
});

// A file dropped anywhere on the page is taken as if chosen, by its handle where the
// browser gives one.
let dragDepth = 0;
function showDropCover(shown) {
  dropCover.hidden = !shown;
}
document.addEventListener('dragenter', (event) => {
  if (!event.dataTransfer.types.includes('Files')) return;
  event.preventDefault();
  dragDepth++;
  showDropCover(true);
});
document.addEventListener('dragleave', () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) showDropCover(false);
});
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  dragDepth = 0;
  showDropCover(false);
  const file = event.dataTransfer.files[0];
  if (!file) return;
  // The handle must be asked for before the drop's event ends.
  const item = [...event.dataTransfer.items].find((entry) => entry.kind === 'file');
  const handle = item?.getAsFileSystemHandle?.() ?? Promise.resolve(null);
  handle.then((found) => found?.kind === 'file' ? found : null, () => null).then((found) =>
    choose(found ? { name: found.name, handle: found } : { name: file.name, file }));
});

// ---- The controls.

// A new page name converts the file again under it, once the user leaves the field or
// presses Enter; the Convert button always does.
function convertIfRenamed() {
  if (nameInput.value !== startedName) convert();
}
form.addEventListener('submit', (event) => {
  event.preventDefault();
  event.submitter === runButton ? convert() : convertIfRenamed();
});
nameInput.addEventListener('change', convertIfRenamed);
cancelButton.addEventListener('click', cancel);
saveButton.addEventListener('click', save);
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') cancel();
});
