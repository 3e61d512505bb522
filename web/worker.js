// The page's worker: given the user's file and the page's name, it runs the program once,
// as `brindle NAME PAGE` would run in a folder holding the file, and answers with what the
// program said, its exit status and the page it made. A worker serves one run; the page
// starts another for the next, and ends one to cancel it.
//
// The file is read where it lies, through the browser's file object; the page is written
// into the program's own memory, and handed over from there.

Module.noInitialRun = true;
const messageBytes = [];
Module.stderr = (byte) => {
  if (byte !== null) messageBytes.push(byte);
};
Module.stdout = () => {};
const runtimeReady = new Promise((resolve) => {
  Module.onRuntimeInitialized = resolve;
});

function convert(file, pageName) {
  FS.mkdir('/chosen');
  FS.mount(WORKERFS, { files: [file] }, '/chosen');
  FS.mkdir('/work');
  FS.symlink('/chosen/' + file.name, '/work/' + file.name);
  FS.chdir('/work');
  const status = Module.callMain([file.name, pageName]);
  const pagePath = pageName + '.html';
  const page = status === 0 ? FS.readFile(pagePath) : null;
  return { status, messages: new Uint8Array(messageBytes), page };
}

self.onmessage = async (event) => {
  await runtimeReady;
  const result = convert(event.data.file, event.data.pageName);
  const transfers = [result.messages.buffer];
  if (result.page) transfers.push(result.page.buffer);
  self.postMessage(result, transfers);
};
