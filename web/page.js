// The page: takes the user's file, runs Brindle on it in a worker, shows what Brindle said,
// and on success a preview of the page and a button that saves it.
'use strict';

const form = document.getElementById('convert');
const fileInput = document.getElementById('listing');
const nameInput = document.getElementById('page-name');
const runButton = document.getElementById('run');
const cancelButton = document.getElementById('cancel');
const saveButton = document.getElementById('save');
const busy = document.getElementById('busy');
const messages = document.getElementById('messages');
const previewSection = document.getElementById('preview-section');
const preview = document.getElementById('preview');
const dropCover = document.getElementById('drop-cover');

// The worker is made from the text the page holds, as a page opened from disk may not
// load a script file.
const workerUrl = URL.createObjectURL(new Blob(
  [document.getElementById('worker-script').textContent], { type: 'text/javascript' }));

let chosenFile = null;
let running = null;     // the worker of the run in progress
let pageUrl = null;     // the last page made, while it is shown
let savedName = '';
let startedName = null;  // the page name of the last run started

// links.txt gives links; a name with no extension is kept whole.
function pageNameFor(fileName) {
  const dot = fileName.lastIndexOf('.');
  return dot > 0 ? fileName.slice(0, dot) : fileName;
}

function choose(file) {
  chosenFile = file;
  nameInput.value = pageNameFor(file.name);
  convert();
}

function forgetPage() {
  previewSection.hidden = true;
  saveButton.hidden = true;
  preview.removeAttribute('src');
  if (pageUrl) URL.revokeObjectURL(pageUrl);
  pageUrl = null;
}

// Shows the messages line by line, each with its own line end; after a failure, the last
// is the error that ended the run.
function showMessages(text, failed) {
  messages.replaceChildren();
  const lines = text.match(/[^\n]*\n|[^\n]+$/g) ?? [];
  let last = lines.length - 1;
  while (last > 0 && lines[last].trim() === '') last--;
  lines.forEach((line, index) => {
    const row = document.createElement('span');
    row.textContent = line;
    if (failed && index === last) row.className = 'error';
    messages.append(row);
  });
}

function setBusy(isBusy, text, stopped = false) {
  busy.textContent = text;
  busy.classList.toggle('working', isBusy);
  busy.classList.toggle('error', stopped);
  cancelButton.hidden = !isBusy;
  document.body.setAttribute('aria-busy', String(isBusy));
}

function finish(worker) {
  worker.terminate();
  running = null;
}

function showPage(page, pageName) {
  savedName = pageName.slice(pageName.lastIndexOf('/') + 1) + '.html';
  // No character set of ours: the page declares UTF-8 where it holds it, and is otherwise
  // shown as a browser shows the saved file.
  pageUrl = URL.createObjectURL(new Blob([page], { type: 'text/html' }));
  preview.src = pageUrl;
  previewSection.hidden = false;
  saveButton.textContent = 'Save ' + savedName;
  saveButton.hidden = false;
}

function convert() {
  if (!chosenFile) {
    fileInput.focus();
    return;
  }
  if (running) finish(running);
  forgetPage();
  messages.replaceChildren();
  const pageName = nameInput.value;
  startedName = pageName;
  const worker = new Worker(workerUrl);
  running = worker;
  setBusy(true, 'Converting ' + chosenFile.name + '…');
  worker.onmessage = ({ data }) => {
    finish(worker);
    const failed = data.status !== 0;
    setBusy(false, failed ? 'Not converted.' : 'Converted.');
    showMessages(new TextDecoder().decode(data.messages), failed);
    if (!failed) showPage(data.page, pageName);
  };
  worker.onerror = (event) => {
    finish(worker);
    setBusy(false, 'The conversion stopped: ' + (event.message || 'the browser ended it') + '.',
      true);
  };
  worker.postMessage({ file: chosenFile, pageName });
}

function cancel() {
  if (!running) return;
  finish(running);
  setBusy(false, 'Cancelled.');
  fileInput.focus();
}

function save() {
  const link = document.createElement('a');
  link.href = pageUrl;
  link.download = savedName;
  link.click();
}

fileInput.addEventListener('change', () => {
  if (fileInput.files.length > 0) choose(fileInput.files[0]);
});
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

// A file dropped anywhere on the page is taken as if chosen.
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
  if (file) choose(file);
});
