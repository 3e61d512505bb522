// The web page in Debian's Chromium, or its Firefox, as a user meets it: served from
// 127.0.0.1 by a small server started here, and opened from disk. What the page saves must
// be byte for byte the page the native program makes of the same file.
//
//   [BRINDLE_BROWSER=firefox] node browser_test.mjs PAGE BRINDLE EXAMPLE UTF8_LISTING [SCREENSHOT]
//
// PAGE is the built index.html, BRINDLE the native program. Exits 77 where there is no
// such browser to drive. A check that the driver cannot make in Firefox is skipped there,
// with its reason.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { termsOf } from './terms_of.mjs';

const [pagePath, brindleArg, examplePath, utf8Path, screenshotPath] = process.argv.slice(2);
const brindle = path.resolve(brindleArg);  // native runs start in folders of their own
const firefox = process.env.BRINDLE_BROWSER === 'firefox';
const executablePath = firefox ? '/usr/bin/firefox-esr' : '/usr/bin/chromium';
if (!fs.existsSync(executablePath)) {
  console.log(`${executablePath} is missing: the page is not tested in it`);
  process.exit(77);
}
// Where a check needs what only Chromium's driver can do, why it is skipped in Firefox.
const chromiumOnly = (why) => ({ skip: firefox && `Firefox: ${why}` });
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core'), 'utf8');

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brindle-browser-'));

// A listing file in scratch, and the page the native program makes of it.
function listing(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}
function nativePage(file) {
  const folder = fs.mkdtempSync(path.join(scratch, 'native-'));
  execFileSync(brindle, [file, path.join(folder, 'page')], { stdio: 'ignore' });
  return fs.readFileSync(path.join(folder, 'page.html'));
}

// The native program run as the page runs it, in a folder holding the file: `brindle
// NAME STEM`, NAME the file's name and STEM that name less its extension.
function nativeRun(file) {
  const folder = fs.mkdtempSync(path.join(scratch, 'native-'));
  const name = path.basename(file), stem = name.replace(/(.)\.[^.]*$/, '$1');
  fs.copyFileSync(file, path.join(folder, name));
  const run = spawnSync(brindle, [name, stem], { cwd: folder });
  const made = path.join(folder, stem + '.html');
  return { status: run.status, messages: run.stderr.toString(), saveAs: stem + '.html',
    page: fs.existsSync(made) ? fs.readFileSync(made) : null };
}

// count bytes of every value, as a picture or a program holds them.
function randomBytes(count) {
  let seed = 2026;
  return Buffer.from(Array.from({ length: count }, () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed >> 16 & 0xff;
  }));
}

// count listings whose titles are words in mixed case, many of them equal but for case.
function manyListings(count) {
  const words = ['apple', 'Banana', 'cherry', 'Date', 'elder', 'FIG', 'grape', 'Kiwi', 'lemon'];
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  const lines = [];
  for (let i = 0; i < count; i++) {
    const title = [0, 1, 2].map(() => words[next() % words.length]).join(' ');
    lines.push(`${next() % 2 ? title : title.toUpperCase()}\nhttps://example.org/${i}\n*\n`);
  }
  return lines.join('');
}

// The page's directory served on 127.0.0.1, as any static server would.
function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://here').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': file.endsWith('.html') ? 'text/html' : 'text/plain' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let browser;
let server;
const offOrigin = [];  // every request that left the page's own origin
const refused = [];    // every request that the page's policy refused before it was made
let ownRequests = 0;
const million = { file: null, page: null };  // a listing of a million links, made once

before(async () => {
  server = await serve(path.dirname(path.resolve(pagePath)));
  const profile = path.join(scratch, 'profile');
  browser = await puppeteer.launch(firefox ? {
    browser: 'firefox', executablePath, headless: true, userDataDir: profile,
  } : {
    executablePath, headless: true, userDataDir: profile,
    // No name resolves but the page's own: a link the preview opens is asked for, never
    // fetched.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

function millionLinks() {
  if (!million.file) {
    million.file = listing('million.txt', manyListings(1000000));
    million.page = nativePage(million.file);
  }
  return million;
}

// A new tab on the page at url, whose requests off its origin are refused and recorded,
// and whose downloads go to a folder of its own. Its main thread's long tasks are kept in
// window.longTasks, and the messages posted to it in window.posted. What a policy refuses
// is recorded, in tab.refusals where they are expected, as from a hostile listing's preview.
async function openPage(url, { refusalsExpected = false } = {}) {
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const context = await browser.createBrowserContext(
    { downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const tab = await context.newPage();
  tab.downloads = downloads;
  await tab.setViewport({ width: 900, height: 1200 });
  const origin = new URL(url).origin;
  await tab.setRequestInterception(true);
  tab.on('request', (request) => {
    const target = new URL(request.url());
    const own = ['data:', 'blob:'].includes(target.protocol) || target.origin === origin ||
      (target.protocol === 'file:' && url.startsWith('file:'));
    if (own) ownRequests++;
    else offOrigin.push(request.url());
    own ? request.continue() : request.abort();
  });
  tab.refusals = refusalsExpected ? [] : refused;
  // Chromium says what a policy refuses on the console, Firefox as an error of the page.
  tab.on('console', (message) => {
    if (message.text().includes('Content Security Policy')) tab.refusals.push(message.text());
  });
  tab.on('pageerror', (error) => {
    if (String(error.message).includes('Content-Security-Policy')) {
      tab.refusals.push(String(error.message));
    }
  });
  await tab.evaluateOnNewDocument(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map(
      (task) => ({ start: task.startTime, end: task.startTime + task.duration })))).observe(
      { type: 'longtask', buffered: true });
    window.posted = [];
    window.addEventListener('message', (event) => window.posted.push(String(event.data)));
  });
  await tab.goto(url);
  const close = tab.close.bind(tab);
  tab.close = async () => {
    await close();
    await context.close();
  };
  return tab;
}

// Chooses file with the page's file control and waits for the run to end.
async function convert(tab, file) {
  await choose(tab, file);
  return waitForRunEnd(tab);
}
async function choose(tab, file) {
  await (await tab.$('#listing')).uploadFile(file);
}

// The run's end: the page's own line on it, marked or not; when it came, on the page's clock.
async function waitForRunEnd(tab, timeout = 60000) {
  const ended = await tab.waitForFunction(() => {
    const line = document.getElementById('status');
    if (line.textContent === '' || line.classList.contains('working')) return null;
    return { text: line.textContent, error: line.classList.contains('error'),
      at: performance.now() };
  }, { timeout, polling: 'mutation' });
  return ended.jsonValue();
}

// Opens the file chooser by pressing key, as a user would, and chooses file in it. The
// browser is told to catch the chooser, and has answered, before the key goes: a key sent
// with that request may overtake it, and the chooser then opens where no test sees it.
async function chooseWithKey(tab, key, file) {
  if (firefox) {
    const [chooser] = await Promise.all([tab.waitForFileChooser({ timeout: 30000 }),
      tab.keyboard.press(key)]);
    return chooser.accept([path.resolve(file)]);
  }
  const session = await tab.createCDPSession();
  await session.send('Page.enable');
  await session.send('Page.setInterceptFileChooserDialog', { enabled: true });
  const opened = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${key} opened no file chooser`)), 30000);
    session.once('Page.fileChooserOpened', (chooser) => resolve(chooser, clearTimeout(timer)));
  });
  await tab.keyboard.press(key);
  const { backendNodeId } = await opened;
  await session.send('DOM.setFileInputFiles', { files: [path.resolve(file)], backendNodeId });
}

// Drops file on the page as the system's file manager would, so that the browser gives the
// page a handle on it, through which the page reads it again at each run.
async function dropFile(tab, file) {
  const session = await tab.createCDPSession();
  const data = { items: [], files: [path.resolve(file)], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await session.send('Input.dispatchDragEvent', { type, x: 200, y: 200, data });
  }
}

// After a run that failed, the page offers no save, and the next file converts.
async function failedThenNextConverts(tab) {
  assert.equal(await saveButton(tab), null);
  await convert(tab, examplePath);
  assert.equal(await saveButton(tab), 'Save links.html');
}

async function saveButton(tab) {
  return tab.$eval('#save', (button) => (button.hidden ? null : button.textContent));
}

async function messagesOf(tab) {
  return tab.$eval('#messages', (log) => log.textContent);
}

async function markedMessages(tab) {
  return tab.$$eval('#messages .error', (lines) => lines.map((line) => line.textContent).join(''));
}

// The file the page saved under name, once the browser has written it whole: Chromium
// writes a download into a .crdownload file, Firefox into a .part file beside an empty one
// of its name.
async function savedFile(tab, name) {
  const file = path.join(tab.downloads, name);
  const inProgress = (entry) => entry.endsWith('.crdownload') || entry.endsWith('.part');
  for (let waited = 0; waited < 30000; waited += 50) {
    const names = fs.readdirSync(tab.downloads);
    if (names.includes(name) && !names.some(inProgress)) {
      return fs.readFileSync(file);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`nothing was saved as ${name}; saved: ${fs.readdirSync(tab.downloads)}`);
}

// The preview's frame, once the page has loaded in it. The preview runs no script, so no
// timer of the driver's can wait within it; and until the page arrives, the frame's
// document may change under a question.
async function previewFrame(tab) {
  const frame = await tab.waitForFrame((candidate) => candidate.url().startsWith('blob:'));
  for (let waited = 0; waited < 30000; waited += 50) {
    const loaded = await frame.evaluate(() =>
      location.protocol === 'blob:' && document.readyState === 'complete').catch(() => false);
    if (loaded) return frame;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('the preview never finished loading');
}

// The preview's links, each as its address and its text.
async function previewLinks(tab) {
  const frame = await previewFrame(tab);
  return frame.evaluate(() =>
    [...document.links].map((link) => [link.getAttribute('href'), link.textContent]));
}

// The address a tab was asked for: where it does not resolve, Firefox shows its own error
// page, which names it.
function askedFor(url) {
  return url.startsWith('about:neterror') ? new URL(url).searchParams.get('u') : url;
}

// The links of a page the native program made, in its order.
function linksOf(pageBytes) {
  const text = new TextDecoder().decode(pageBytes);
  return [...text.matchAll(/<A HREF="([^"]*)">([^<]*)<\/A>/g)].map((match) => [match[1], match[2]]);
}

// What axe-core finds against WCAG 2.2 A and AA on the page as it stands; the preview holds
// the user's page, not ours, and is left out.
async function accessibilityViolations(tab) {
  await tab.evaluate(axeSource);
  return tab.evaluate(async () => {
    const found = await window.axe.run(document, { iframes: false, runOnly: { type: 'tag',
      values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa'] } });
    return found.violations.map((violation) =>
      `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`);
  });
}

const origins = {
  'served on 127.0.0.1': () =>
    `http://127.0.0.1:${server.address().port}/${encodeURIComponent(path.basename(pagePath))}`,
  'opened from disk': () => `file://${path.resolve(pagePath)}`,
};

// A listing saved as UTF-16, which the command refuses.
const utf16Listing = Buffer.from('\ufeffTitle\nhttps://a.example\n*\n', 'utf16le');

const kAskForListing = 'Is it a listing file (three lines for each link)?';
const kNotConverted = 'Not converted: the marked message below says why.';

// Files that are no listing: the command refuses some and makes a page of others, and the
// page says in its own words what came of each.
const unusualFiles = [
  ['utf16.txt', utf16Listing, kNotConverted],
  ['long.txt', Buffer.from('Title\nhttps://a.example\n' + 'x'.repeat(10001) + '\n'), kNotConverted],
  ['zeros.bin', Buffer.alloc(20000), kNotConverted],
  // Lines that each begin with a NUL, which drops the link whose title it begins.
  ['nul-lines.bin', Buffer.from('\0\x01\x02\n'.repeat(3000), 'latin1'),
    'No links were found in this file. ' + kAskForListing],
  ['empty.txt', Buffer.alloc(0), 'No links were found in this file. ' + kAskForListing],
  // A picture's first line is the mark of its kind, up to a Ctrl-Z that ends the data.
  ['picture.png', Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n\0\0\0\rIHDR', 'latin1'),
    randomBytes(20000)]), 'This file does not look like text: the link found in it is probably ' +
    'no link. ' + kAskForListing],
  // Bytes of every value but Ctrl-Z, which would end the data.
  ['random.bin', randomBytes(20000).map((byte) => byte === 0x1a ? 0 : byte), /^This file does not look like text: the [\d,]+ links found in it are probably not links\. Is it a listing file/],
];

for (const [where, pageUrl] of Object.entries(origins)) {
  describe(`the page ${where}`, () => {
    test('says what the command says of files that are no listing, and what came of them',
      async () => {
        for (const [name, bytes, outcome] of unusualFiles) {
          const file = listing(name, bytes);
          const expected = nativeRun(file);
          const tab = await openPage(pageUrl());
          const ended = await convert(tab, file);
          assert.equal(await messagesOf(tab), expected.messages, name);
          assert.match(ended.text, outcome instanceof RegExp ? outcome : new RegExp(`^${
            outcome.replace(/[.()?]/g, '\\$&')}$`), name);
          assert.equal(ended.error, expected.status !== 0, name);
          assert.equal(await saveButton(tab), expected.page ? 'Save ' + expected.saveAs : null,
            name);
          if (expected.page) {
            await tab.click('#save');
            assert.deepEqual(await savedFile(tab, expected.saveAs), expected.page, name);
          }
          await tab.close();
        }
      });

    test('saves the example as the native program writes it', async () => {
      const tab = await openPage(pageUrl());
      const ended = await convert(tab, examplePath);
      assert.deepEqual(ended.text, '12 links, sorted by title. Save the page below.');
      assert.equal(await saveButton(tab), 'Save links.html');
      const messages = await messagesOf(tab);
      assert.ok(messages.endsWith('Generating links.html .\r\nDone.\r\n'), JSON.stringify(messages));
      await tab.click('#save');
      assert.deepEqual(await savedFile(tab, 'links.html'), nativePage(examplePath));
      await tab.close();
    });

    test('previews a UTF-8 listing without mojibake', async () => {
      const tab = await openPage(pageUrl());
      await convert(tab, utf8Path);
      const links = await previewLinks(tab);
      assert.deepEqual(links, linksOf(nativePage(utf8Path)));
      assert.ok(links.some(([, title]) => title === 'Москва'), JSON.stringify(links));
      await tab.close();
    });

    test('refuses a UTF-16 file with the program\'s message, marked, and offers no save',
      async () => {
        const tab = await openPage(pageUrl());
        await convert(tab, listing('utf16.txt', utf16Listing));
        assert.equal(await markedMessages(tab),
          'Input file utf16.txt is UTF-16 text; save it as UTF-8!\r\n');
        assert.equal(await saveButton(tab), null);
        assert.equal(await tab.$eval('#preview-section', (section) => section.hidden), true);
        await tab.close();
      });

    test('converts a listing named as its page is, links.html, to links.html', async () => {
      const file = listing('links.html', fs.readFileSync(examplePath));
      const tab = await openPage(pageUrl());
      const ended = await convert(tab, file);
      assert.equal(ended.text, '12 links, sorted by title. Save the page below.');
      const messages = await messagesOf(tab);
      assert.ok(messages.includes('Reading in links.html.\r\n') &&
        messages.endsWith('Generating links.html .\r\nDone.\r\n'), JSON.stringify(messages));
      await tab.click('#save');
      assert.deepEqual(await savedFile(tab, 'links.html'), nativePage(examplePath));
      await tab.close();
    });
  });
}

describe('the page served on 127.0.0.1', () => {
  const served = () => origins['served on 127.0.0.1']();

  test('previews the first 1,000 of 100,000 links, and saves them all', async () => {
    const file = listing('many.txt', manyListings(100000));
    const native = nativePage(file);
    const tab = await openPage(served());
    assert.equal((await convert(tab, file)).text,
      '100,000 links, sorted by title. Save the page below.');
    const links = await previewLinks(tab);
    assert.deepEqual(links, linksOf(native).slice(0, 1000));
    assert.equal(await tab.$eval('#preview-part', (line) => line.hidden ? null : line.textContent),
      'The preview shows the first 1,000 of 100,000 links; the saved page holds them all.');
    if (screenshotPath) await tab.screenshot({ path: screenshotPath, fullPage: true });
    await tab.click('#save');
    assert.deepEqual(await savedFile(tab, 'many.html'), native);
    await tab.close();
  });

  test('names the page as the user asks, by the program\'s rules', async () => {
    const tab = await openPage(served());
    await convert(tab, examplePath);
    // Typed, then left by Tab or by Enter: either converts the file again under the name.
    const nameRule = 'The page name cannot be used: it may not be empty, hold a slash, or be . ' +
      'or ..; choose another.';
    const cases = [['sorted', 'Tab', 'Save sorted.html', '', false],
      ['.', 'Enter', null, 'Error making output', nameRule],
      ['sorted', 'Enter', 'Save sorted.html', '', false]];
    for (const [name, key, button, error, line] of cases) {
      await tab.click('#page-name', { count: 3 });
      await tab.keyboard.type(name);
      await tab.keyboard.press(key);
      await tab.waitForFunction((name) => document.getElementById('messages').textContent
        .includes(`Generating ${name}.html .`), {}, name);
      const ended = await waitForRunEnd(tab);
      assert.equal(await saveButton(tab), button);
      assert.equal(await markedMessages(tab), error);
      if (line) assert.deepEqual(ended, { ...ended, text: line, error: true });
    }
    await tab.close();
  });

  test('refuses a page name the browser would not save as it stands, and runs nothing',
    async () => {
      const tab = await openPage(served());
      await convert(tab, examplePath);
      const names = ['../x', '/x', '/home/x', 'a:b', 'a\\b', 'a*b', 'a?b', 'a"b', 'a<b>', 'a|b',
        'CON', 'con.txt', 'Lpt1', '.x', '~x', ' x', 'a\u200bb'];
      for (const name of names) {
        await tab.click('#page-name', { count: 3 });
        await tab.keyboard.press('Backspace');
        await tab.keyboard.type(name);
        await tab.keyboard.press('Enter');
        const ended = await waitForRunEnd(tab);
        assert.equal(ended.text, `The browser cannot save a page named ${name}.html: a page name ` +
          'may not hold \\ / : * ? " < > | or a control character, begin with a dot, a ~ or a ' +
          'space, or name a device, as CON does; choose another.', name);
        assert.equal(ended.error, true, name);
        assert.equal(await messagesOf(tab), '', name);
        assert.equal(await saveButton(tab), null, name);
        assert.equal(await tab.evaluate(() => document.activeElement.id), 'page-name', name);
      }
      await tab.close();
    });

  // Every browser saves a page name of up to 239 bytes with .html, and none refuses one
  // without a word (Chromium saved nothing for 240).
  test('refuses a page name too long for a browser to save, and saves the longest', async () => {
    const tab = await openPage(served());
    await convert(tab, examplePath);
    const rename = async (name) => {
      await tab.$eval('#page-name', (field, value) => { field.value = value; }, name);
      await tab.focus('#page-name');
      await tab.keyboard.press('Enter');
      return waitForRunEnd(tab);
    };
    for (const name of ['a'.repeat(240), '\u00e9'.repeat(120), '\u{1f600}'.repeat(60)]) {
      const ended = await rename(name);
      assert.deepEqual(ended, { ...ended, error: true, text: 'The browser cannot save a page ' +
        'whose name is longer than 239 bytes (a letter beyond ASCII takes two to four): this ' +
        'one has 240; choose a shorter one.' });
      assert.equal(await messagesOf(tab), '');
      assert.equal(await saveButton(tab), null);
    }
    for (const name of ['a'.repeat(239), '\u00e9'.repeat(119)]) {
      await rename(name);
      await tab.click('#save');
      assert.deepEqual(await savedFile(tab, name + '.html'), nativePage(examplePath));
    }
    await tab.close();
  });

  test('offers a long file\'s name cut short to what every browser saves', async () => {
    const file = listing('b'.repeat(245) + '.txt', fs.readFileSync(examplePath));
    const tab = await openPage(served());
    await convert(tab, file);
    assert.equal(await tab.$eval('#page-name', (field) => field.value), 'b'.repeat(239));
    await tab.click('#save');
    assert.deepEqual(await savedFile(tab, 'b'.repeat(239) + '.html'), nativePage(examplePath));
    await tab.close();
  });

  test('offers a file\'s name as the browser saves it', async () => {
    const file = listing('my:list.txt', fs.readFileSync(examplePath));
    const tab = await openPage(served());
    await convert(tab, file);
    assert.equal(await tab.$eval('#page-name', (field) => field.value), 'my_list');
    assert.equal(await saveButton(tab), 'Save my_list.html');
    assert.ok((await messagesOf(tab)).includes('Generating my_list.html .'));
    await tab.click('#save');
    assert.deepEqual(await savedFile(tab, 'my_list.html'), nativePage(examplePath));
    await tab.close();
  });

  test('asks for a file when Convert is pressed before one is chosen', async () => {
    const tab = await openPage(served());
    await tab.click('#run');
    assert.equal(await tab.$eval('#status', (line) => line.textContent),
      'Choose a listing file to convert.');
    assert.equal(await tab.evaluate(() => document.activeElement.id), 'listing');
    await tab.close();
  });

  test('converts a file dropped anywhere on the page', async () => {
    const tab = await openPage(served());
    const bytes = [...fs.readFileSync(examplePath)];
    // The drag's events as the browser sends them, with the file, on the messages' heading.
    const coverShown = await tab.$eval('#messages-heading', (target, bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.txt'));
      const send = (type) => target.dispatchEvent(
        new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
      send('dragenter');
      send('dragover');
      const shown = !document.getElementById('drop-cover').hidden;
      send('drop');
      return shown;
    }, bytes);
    assert.equal(coverShown, true);
    await waitForRunEnd(tab);
    assert.equal(await tab.$eval('#drop-cover', (cover) => cover.hidden), true);
    assert.equal(await saveButton(tab), 'Save dropped.html');
    await tab.click('#save');
    assert.deepEqual(await savedFile(tab, 'dropped.html'), nativePage(examplePath));
    await tab.close();
  });

  test('follows the system\'s light or dark setting',
    chromiumOnly('the driver cannot set the system\'s colour scheme'), async () => {
    const tab = await openPage(served());
    const lightness = async (scheme) => {
      await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      return tab.evaluate(() => {
        const channels = (color) => color.match(/\d+/g).slice(0, 3).map(Number);
        const style = getComputedStyle(document.body);
        const sum = (color) => channels(color).reduce((a, b) => a + b);
        return { back: sum(style.backgroundColor), text: sum(style.color) };
      });
    };
    const light = await lightness('light'), dark = await lightness('dark');
    assert.ok(light.back > light.text && dark.back < dark.text, JSON.stringify({ light, dark }));
    await tab.close();
  });

  test('finds no WCAG violation, light or dark, before and after a run that failed or not',
    async () => {
      const tab = await openPage(served());
      const states = [['before a run', null], ['after a conversion', examplePath],
        ['after an error', listing('utf16.txt', utf16Listing)]];
      // Firefox's driver cannot set the colour scheme: there, the one it starts in.
      const schemes = firefox ? [null] : ['light', 'dark'];
      for (const [state, file] of states) {
        if (file) await convert(tab, file);
        for (const scheme of schemes) {
          if (scheme) {
            await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
          }
          assert.deepEqual(await accessibilityViolations(tab), [], `${state}, ${scheme}`);
        }
      }
      await tab.close();
    });

  // Where the browser's own file picker gives the page a handle on the file, the file
  // control opens it; the driver cannot answer that picker, so the test stands in for it,
  // with a handle on a file in the page's private storage. Where there is no such picker,
  // the control opens the plain chooser.
  const pickers = {
    'the picker that gives a handle': [chromiumOnly('Firefox has no picker that gives a handle'),
      async (tab) => {
        await tab.evaluate(async (text) => {
          const folder = await navigator.storage.getDirectory();
          const handle = await folder.getFileHandle('links.txt', { create: true });
          const writable = await handle.createWritable();
          await writable.write(text);
          await writable.close();
          window.showOpenFilePicker = async () => [handle];
        }, fs.readFileSync(examplePath, 'utf8'));
        return (tab) => tab.keyboard.press(' ');
      }],
    'the plain file chooser': [{}, async (tab) => {
      await tab.evaluateOnNewDocument(() =>
        Object.defineProperty(window, 'showOpenFilePicker', { value: undefined }));
      await tab.reload();
      return (tab) => chooseWithKey(tab, ' ', examplePath);
    }],
  };
  for (const [picker, [options, prepare]] of Object.entries(pickers)) {
    test(`works from the keyboard alone, with ${picker}`, options, async () => {
      const tab = await openPage(served());
      const pick = await prepare(tab);
      const focusOn = async (id) => {
        for (let presses = 0; presses < 20; presses++) {
          if (await tab.evaluate(() => document.activeElement?.id) === id) return;
          await tab.keyboard.press('Tab');
        }
        throw new Error(`Tab never reaches #${id}`);
      };
      await focusOn('listing');
      await pick(tab);
      await waitForRunEnd(tab);
      await focusOn('save');
      await tab.keyboard.press('Enter');
      assert.deepEqual(await savedFile(tab, 'links.html'), nativePage(examplePath));
      await tab.close();
    });
  }

  // The user edits the listing after a conversion, as the program's messages ask, and
  // converts it again.
  // Firefox reads a file that changed after it was chosen as far as it was long then, and
  // says nothing.
  const readAsLongAsChosen = 'a file that changed after it was chosen is read as far as it ' +
    'was long then';
  const edits = [
    ['dropped, and so held by a handle: the file as it is now', dropFile,
      (file) => fs.writeFileSync(file, fs.readFileSync(utf8Path)), null,
      chromiumOnly('the driver cannot drop a file from the system')],
    ['chosen with the plain control, then changed', choose,
      (file) => fs.appendFileSync(file, 'New link\nhttps://new.example/\n*\n'),
      'The file changed after it was chosen; choose it again.',
      chromiumOnly(readAsLongAsChosen)],
    ['chosen with the plain control, then deleted', choose, (file) => fs.unlinkSync(file),
      'The file is no longer where it was chosen; choose it again.', {}],
  ];
  for (const [how, chooseFile, edit, refusal, options] of edits) {
    test(`converts a listing again after an edit: ${how}`, options, async () => {
      const file = listing('edited.txt', fs.readFileSync(examplePath));
      const tab = await openPage(served());
      await chooseFile(tab, file);
      assert.equal((await waitForRunEnd(tab)).text,
        '12 links, sorted by title. Save the page below.');
      edit(file);
      await tab.click('#run');
      const ended = await waitForRunEnd(tab, 10000);
      if (refusal) {
        assert.deepEqual(ended, { ...ended, text: refusal, error: true });
        await failedThenNextConverts(tab);
      } else {
        await tab.click('#save');
        assert.deepEqual(await savedFile(tab, 'edited.html'), nativePage(utf8Path));
      }
      await tab.close();
    });
  }

  // Where the browser gives no handle on the file, the page cannot know of an edit, and says
  // under the control what to do. Firefox shows why: the file edited, longer, is read as
  // far as it was long when chosen.
  test('says under the file control to choose an edited file again, where it cannot know',
    async () => {
      const tab = await openPage(served());
      const hint = await tab.$eval('#listing-hint',
        (line) => (line.hidden ? null : line.textContent.replace(/\s+/g, ' ')));
      const described = await tab.$eval('#listing', (control) =>
        document.getElementById(control.getAttribute('aria-describedby'))?.id);
      assert.equal(described, 'listing-hint');
      if (!firefox) {
        assert.equal(hint, null);
        await tab.close();
        return;
      }
      assert.equal(hint, 'Edited the file since you chose it? Choose it again: this browser ' +
        'reads it only as far as it was long when chosen.');
      const file = listing('grown.txt', fs.readFileSync(examplePath));
      assert.equal((await convert(tab, file)).text, '12 links, sorted by title. Save the page below.');
      fs.appendFileSync(file, 'New link\nhttps://new.example/\n*\n');
      await tab.click('#run');
      assert.equal((await waitForRunEnd(tab)).text, '12 links, sorted by title. Save the page below.');
      await tab.close();
    });

  test('converts a listing chosen again with the plain control after it changed',
    chromiumOnly(readAsLongAsChosen), async () => {
    const file = listing('chosen-again.txt', fs.readFileSync(examplePath));
    const tab = await openPage(served());
    await convert(tab, file);
    fs.appendFileSync(file, 'New link\nhttps://new.example/\n*\n');
    await tab.click('#run');
    assert.equal((await waitForRunEnd(tab, 10000)).text,
      'The file changed after it was chosen; choose it again.');
    await choose(tab, file);
    await tab.waitForFunction(() => document.getElementById('status').textContent ===
      '13 links, sorted by title. Save the page below.', { polling: 'mutation', timeout: 10000 });
    await tab.click('#save');
    assert.deepEqual(await savedFile(tab, 'chosen-again.html'), nativePage(file));
    await tab.close();
  });

  // Whatever ends a run before its end, the page says so, offers no save, and converts the
  // next file.
  const breaks = [
    // Its script stopped where it stands, then the worker closed, as a worker that dies
    // goes: without a word.
    ['the worker dies', async (tab) => {
      const [worker] = tab.workers();
      await worker.client.send('Runtime.terminateExecution');
      await worker.close();
    }, 'The conversion stopped: the browser ended it.',
    chromiumOnly('the driver cannot stop a worker\'s script')],
    ['the page\'s script meets an error', (tab) => tab.addScriptTag({
      content: 'setTimeout(() => { throw new Error("a fault of the page"); });',
    }), /^The conversion stopped: .*a fault of the page\.$/, {}],
  ];
  for (const [how, breakRun, said, options] of breaks) {
    test(`ends a run that cannot end by itself: ${how}`, options, async () => {
      const tab = await openPage(served());
      await choose(tab, millionLinks().file);
      await tab.waitForFunction(() => document.getElementById('messages').textContent
        .includes('Reading in'), { polling: 'mutation' });
      await breakRun(tab);
      const ended = await waitForRunEnd(tab, 10000);
      assert.match(ended.text, said instanceof RegExp ? said : new RegExp(`^${said}$`));
      assert.equal(ended.error, true);
      assert.equal(await tab.$eval('#reading', (bar) => bar.hidden), true);
      await failedThenNextConverts(tab);
      await tab.close();
    });
  }

  test('shows the messages and how much is read as the run goes', async () => {
    const { file } = millionLinks();
    const tab = await openPage(served());
    // Watched from before the run starts: the reading may be over before a wait asked for
    // after the choice is in place.
    await tab.evaluate(() => {
      const bar = document.getElementById('progress');
      new MutationObserver(() => {
        const working = document.getElementById('status').classList.contains('working');
        window.partRead ||= working && !document.getElementById('reading').hidden &&
          bar.value > 0 && bar.value < bar.max && bar.labels[0].textContent;
      }).observe(document.getElementById('reading'),
        { subtree: true, childList: true, characterData: true, attributes: true });
    });
    await choose(tab, file);
    // Seen while the run is still going: part of the file read, then the later messages.
    const seen = await tab.waitForFunction(() => {
      const working = document.getElementById('status').classList.contains('working');
      const said = document.getElementById('messages').textContent;
      return working && window.partRead && said.includes('Generating million.html .') &&
        { label: window.partRead, said };
    }, { polling: 'mutation', timeout: 60000 });
    const { label, said } = await seen.jsonValue();
    assert.equal(label, 'Reading million.txt');
    assert.ok(said.endsWith('Reading in million.txt.\r\nRead in file.\r\nSorting links.\r\n' +
      'Generating million.html .\r\n'), JSON.stringify(said));
    await waitForRunEnd(tab);
    await tab.close();
  });

  test('shows which step the run is in, and how many of the page\'s links are written',
    async () => {
      const { file } = millionLinks();
      const tab = await openPage(served());
      await tab.evaluate(() => {
        window.steps = [];
        const bar = document.getElementById('progress');
        new MutationObserver(() => window.steps.push({ label: bar.labels[0].textContent,
          value: bar.getAttribute('value') === null ? null : bar.value, max: bar.max }))
          .observe(document.getElementById('reading'),
            { subtree: true, childList: true, characterData: true, attributes: true });
      });
      await choose(tab, file);
      await waitForRunEnd(tab);
      const steps = await tab.evaluate(() => window.steps);
      const seen = (label, test) => steps.some((step) => step.label === label && test(step));
      assert.ok(seen('Sorting 1,000,000 links', (step) => step.value === null),
        JSON.stringify(steps.slice(-20)));
      assert.ok(seen('Writing million.html', (step) => step.max === 1000000 && step.value > 0 &&
        step.value < step.max), JSON.stringify(steps.slice(-20)));
      await tab.close();
    });

  test('stays responsive after converting a million links, and saves them all', async () => {
    const { file, page } = millionLinks();
    const tab = await openPage(served());
    const ended = await convert(tab, file);
    assert.equal(ended.text, '1,000,000 links, sorted by title. Save the page below.');
    assert.equal(await tab.$eval('#preview-part', (line) => line.textContent),
      'The preview shows the first 1,000 of 1,000,000 links; the saved page holds them all.');
    assert.equal((await previewLinks(tab)).length, 1000);
    await tab.click('#save');
    assert.deepEqual(await savedFile(tab, 'million.html'), page);
    // Firefox reports no long tasks of the main thread.
    if (!firefox) {
      const longest = await tab.evaluate((from) => Math.max(0, ...window.longTasks
        .filter((task) => task.end > from).map((task) => task.end - task.start)), ended.at);
      assert.ok(longest < 200, `the main thread was busy for ${longest} ms at once`);
    }
    await tab.close();
  });

  test('opens a preview link in a tab of its own, and runs no script of the listing',
    async () => {
      const hostile = [
        ['<script>top.postMessage("script", "*")</script>Script', 'https://script.invalid/', '*'],
        ['Picture', 'https://picture.invalid/',
          '<img src="data:," onerror="top.postMessage(\'onerror\', \'*\')">'],
        ['Script address', 'javascript:top.postMessage(\'javascript\', \'*\')', '*'],
        ['<meta http-equiv="refresh" content="0; url=https://refresh.invalid/">Refresh',
          'https://refreshed.invalid/', '*'],
        ['Plain', 'https://plain.invalid/page', 'what a user clicks'],
      ].map((fields) => fields.join('\n') + '\n').join('');
      const tab = await openPage(served(), { refusalsExpected: true });
      await convert(tab, listing('hostile.txt', hostile));
      const frame = await previewFrame(tab);
      const previewUrl = frame.url();
      const opened = browser.waitForTarget((target) =>
        askedFor(target.url()) === 'https://plain.invalid/page', { timeout: 10000 });
      await frame.click('a[href="https://plain.invalid/page"]');
      await (await (await opened).page())?.close();
      await frame.click('a[href^="javascript:"]');
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.equal(frame.url(), previewUrl);
      assert.equal((await previewLinks(tab)).length, 5);
      assert.deepEqual(await tab.evaluate(() => window.posted), []);
      // Chromium says that it refused the javascript: address; Firefox refuses it without a
      // word to the driver.
      if (!firefox) assert.match(tab.refusals.join('\n'), /Running the JavaScript URL violates/);
      assert.deepEqual((await browser.pages()).map((page) => page.url())
        .filter((url) => url.includes('invalid') || url.startsWith('javascript')), []);
      await tab.close();
    });

  // The same page with 32 MB of memory at most, which the web build makes with its tests,
  // and which makes the fault that a listing's name names (faults.js).
  const smallMemoryPage = path.resolve(path.dirname(pagePath), '..', 'web-small-memory',
    'index.html');
  test('says that memory ran out where it does, and stays responsive', async () => {
    assert.ok(fs.existsSync(smallMemoryPage),
      `${smallMemoryPage} is missing: build the web build with its tests`);
    const file = listing('large.txt', manyListings(700000));  // about 40 MB
    const tab = await openPage(`file://${smallMemoryPage}`);
    const ended = await convert(tab, file);
    assert.ok((await messagesOf(tab)).endsWith('Reading in large.txt.\r\nRan out of memory.'));
    assert.equal(await markedMessages(tab), 'Ran out of memory.');
    assert.deepEqual(ended, { ...ended, text: kNotConverted, error: true });
    await failedThenNextConverts(tab);
    await tab.close();
  });

  // Each term broken in turn in the small-memory page stops the run before the program
  // starts.
  test('names the term of Emscripten\'s it leans on that does not hold, and runs nothing',
    async () => {
      const tab = await openPage(`file://${smallMemoryPage}`);
      const refusal = /^The conversion stopped: This page cannot run with the Emscripten it was built with: it leans on (.+), which (is|are) not as it expects\.$/;
      for (const term of termsOf('terms.js', 'worker.js')) {
        const ended = await convert(tab, listing(`${term}.txt`, 'Title\nhttps://a.example\n*\n'));
        assert.match(ended.text, refusal, term);
        assert.ok(ended.text.match(refusal)[1].split(', ').includes(term), ended.text);
        assert.equal(await messagesOf(tab), '', term);
        assert.equal(await saveButton(tab), null);
      }
      await failedThenNextConverts(tab);
      await tab.close();
    });

  // Each step of the page's file in the browser's memory, failing in turn in the
  // small-memory page; the program says "Error making output" of each.
  test('says in words of its own what stood in the page\'s way', async () => {
    const tab = await openPage(`file://${smallMemoryPage}`);
    const shortOfMemory = 'in the browser\'s memory, which may be full: close other tabs or ' +
      'windows, and convert again.';
    const cases = [
      ['page-name-unusable', 'The page name could not be looked up in the browser\'s memory; ' +
        'choose another, and convert again.'],
      ['page-file-not-made', 'The page could not be made ' + shortOfMemory],
      ['page-name-not-given', 'The page was written, but could not be given its name ' +
        shortOfMemory]];
    for (const [fault, line] of cases) {
      const ended = await convert(tab, listing(`${fault}.txt`, 'Title\nhttps://a.example\n*\n'));
      assert.deepEqual(ended, { ...ended, text: line, error: true }, fault);
      assert.equal(await markedMessages(tab), 'Error making output');
      assert.equal(await saveButton(tab), null);
    }
    await failedThenNextConverts(tab);
    await tab.close();
  });

  test('a run can be cancelled, and the next one goes ahead', async () => {
    const { file } = millionLinks();
    const tab = await openPage(served());
    await choose(tab, file);
    await tab.waitForSelector('#cancel:not([hidden])');
    await tab.keyboard.press('Escape');
    assert.equal(await tab.$eval('#status', (line) => line.textContent), 'Cancelled.');
    assert.equal(await saveButton(tab), null);
    await tab.click('#run');
    await waitForRunEnd(tab);
    assert.equal(await saveButton(tab), 'Save million.html');
    await tab.close();
  });
});

describe('every page above', () => {
  test('made no request beyond its own origin', () => {
    assert.ok(ownRequests > 0, 'no request was seen at all');
    assert.deepEqual(offOrigin, []);
    assert.deepEqual(refused, []);
  });
});
