// The web page in Debian's Chromium, as a user meets it: served from 127.0.0.1 by a small
// server started here, and opened from disk. What the page saves must be byte for byte the
// page the native program makes of the same file.
//
//   node browser_test.mjs PAGE BRINDLE EXAMPLE UTF8_LISTING [SCREENSHOT]
//
// PAGE is the built index.html, BRINDLE the native program. Exits 77 where there is no
// Chromium to drive.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [pagePath, brindleArg, examplePath, utf8Path, screenshotPath] = process.argv.slice(2);
const brindle = path.resolve(brindleArg);  // native runs start in folders of their own
const chromium = '/usr/bin/chromium';
if (!fs.existsSync(chromium)) {
  console.log(`${chromium} is missing: the page is not tested`);
  process.exit(77);
}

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
  let text = '';
  for (let i = 0; i < count; i++) {
    const title = [0, 1, 2].map(() => words[next() % words.length]).join(' ');
    text += `${next() % 2 ? title : title.toUpperCase()}\nhttps://example.org/${i}\n*\n`;
  }
  return text;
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

before(async () => {
  server = await serve(path.dirname(path.resolve(pagePath)));
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: path.join(scratch, 'profile'),
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// A new tab on the page at url, whose requests off its origin are refused and recorded,
// and whose downloads go to a folder of its own.
async function openPage(url) {
  const tab = await browser.newPage();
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
  tab.on('console', (message) => {
    if (message.text().includes('Content Security Policy')) refused.push(message.text());
  });
  tab.downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const session = await tab.createCDPSession();
  await session.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: tab.downloads });
  await tab.goto(url);
  return tab;
}

// Chooses file with the page's file control and waits for the run to end.
async function convert(tab, file) {
  const input = await tab.$('#listing');
  await input.uploadFile(file);
  await waitForRunEnd(tab);
}
async function waitForRunEnd(tab) {
  await tab.waitForFunction(() => {
    const busy = document.getElementById('busy');
    return busy.textContent !== '' && !busy.classList.contains('working');
  }, { timeout: 60000 });
}

// Opens the file chooser by pressing key, as a user would, and chooses file in it. The
// browser is told to catch the chooser, and has answered, before the key goes: a key sent
// with that request may overtake it, and the chooser then opens where no test sees it.
async function chooseWithKey(tab, key, file) {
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

async function saveButton(tab) {
  return tab.$eval('#save', (button) => (button.hidden ? null : button.textContent));
}

// The file the page saved under name, once the browser has written it whole.
async function savedFile(tab, name) {
  const file = path.join(tab.downloads, name);
  for (let waited = 0; waited < 10000; waited += 50) {
    const names = fs.readdirSync(tab.downloads);
    if (names.includes(name) && !names.some((entry) => entry.endsWith('.crdownload'))) {
      return fs.readFileSync(file);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`nothing was saved as ${name}; saved: ${fs.readdirSync(tab.downloads)}`);
}

// The preview's links, each as its address and its text, once the page has loaded in it.
// The preview runs no script, so no timer of the driver's can wait within it; and until the
// page arrives, the frame's document may change under a question.
async function previewLinks(tab) {
  const frame = await tab.waitForFrame((candidate) => candidate.url().startsWith('blob:'));
  for (let waited = 0; waited < 30000; waited += 50) {
    const links = await frame.evaluate(() => {
      if (location.protocol !== 'blob:' || document.readyState !== 'complete') return null;
      return [...document.links].map((link) => [link.getAttribute('href'), link.textContent]);
    }).catch(() => null);
    if (links) return links;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('the preview never finished loading');
}

// The links of a page the native program made, in its order.
function linksOf(pageBytes) {
  const text = new TextDecoder().decode(pageBytes);
  return [...text.matchAll(/<A HREF="([^"]*)">([^<]*)<\/A>/g)].map((match) => [match[1], match[2]]);
}

const origins = {
  'served on 127.0.0.1': () => `http://127.0.0.1:${server.address().port}/index.html`,
  'opened from disk': () => `file://${path.resolve(pagePath)}`,
};

// A listing saved as UTF-16, which the command refuses.
const utf16Listing = Buffer.from('\ufeffTitle\nhttps://a.example\n*\n', 'utf16le');

// Files that are no listing: the command refuses some and makes a page of others.
const unusualFiles = [
  ['utf16.txt', utf16Listing],
  ['long.txt', Buffer.from('Title\nhttps://a.example\n' + 'x'.repeat(10001) + '\n')],
  ['zeros.bin', Buffer.alloc(20000)],
  ['empty.txt', Buffer.alloc(0)],
  ['picture.png', randomBytes(20000)],
];

for (const [where, pageUrl] of Object.entries(origins)) {
  describe(`the page ${where}`, () => {
    test('says what the command says of files it refuses, and saves what it saves', async () => {
      for (const [name, bytes] of unusualFiles) {
        const file = listing(name, bytes);
        const expected = nativeRun(file);
        const tab = await openPage(pageUrl());
        await convert(tab, file);
        const messages = await tab.$eval('#messages', (log) => log.textContent);
        assert.equal(messages, expected.messages, name);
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
      await convert(tab, examplePath);
      assert.equal(await saveButton(tab), 'Save links.html');
      const messages = await tab.$eval('#messages', (log) => log.textContent);
      assert.ok(messages.endsWith('Generating links.html .\r\nDone.\r\n'), JSON.stringify(messages));
      await tab.click('#save');
      assert.deepEqual(await savedFile(tab, 'links.html'), nativePage(examplePath));
      if (screenshotPath && where.startsWith('served')) {
        await tab.screenshot({ path: screenshotPath, fullPage: true });
      }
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
        const error = await tab.$eval('#messages .error', (line) => line.textContent);
        assert.equal(error, 'Input file utf16.txt is UTF-16 text; save it as UTF-8!\r\n');
        assert.equal(await saveButton(tab), null);
        assert.equal(await tab.$eval('#preview-section', (section) => section.hidden), true);
        await tab.close();
      });
  });
}

describe('the page served on 127.0.0.1', () => {
  test('converts 100,000 links, and the preview holds them in order', async () => {
    const file = listing('many.txt', manyListings(100000));
    const tab = await openPage(origins['served on 127.0.0.1']());
    await convert(tab, file);
    const links = await previewLinks(tab);
    assert.equal(links.length, 100000);
    const titles = links.map(([, title]) => title.toLowerCase());
    for (let i = 1; i < titles.length; i++) {
      assert.ok(titles[i - 1] <= titles[i], `${titles[i - 1]} before ${titles[i]}`);
    }
    assert.deepEqual(links, linksOf(nativePage(file)));
    await tab.close();
  });

  test('names the page as the user asks, by the program\'s rules', async () => {
    const tab = await openPage(origins['served on 127.0.0.1']());
    await convert(tab, examplePath);
    // Typed, then left by Tab or by Enter: either converts the file again under the name.
    const cases = [['sorted', 'Tab', 'Save sorted.html', ''],
      ['.', 'Enter', null, 'Error making output'], ['sorted', 'Enter', 'Save sorted.html', '']];
    for (const [name, key, button, error] of cases) {
      await tab.click('#page-name', { count: 3 });
      await tab.keyboard.type(name);
      await tab.keyboard.press(key);
      await tab.waitForFunction((name) => document.getElementById('messages').textContent
        .includes(`Generating ${name}.html .`), {}, name);
      await waitForRunEnd(tab);
      assert.equal(await saveButton(tab), button);
      const errors = await tab.$$eval('#messages .error', (lines) =>
        lines.map((line) => line.textContent).join(''));
      assert.equal(errors, error);
    }
    await tab.close();
  });

  test('converts a file dropped anywhere on the page', async () => {
    const tab = await openPage(origins['served on 127.0.0.1']());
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

  test('follows the system\'s light or dark setting', async () => {
    const tab = await openPage(origins['served on 127.0.0.1']());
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

  test('works from the keyboard alone', async () => {
    const tab = await openPage(origins['served on 127.0.0.1']());
    const focusOn = async (id) => {
      for (let presses = 0; presses < 20; presses++) {
        if (await tab.evaluate(() => document.activeElement?.id) === id) return;
        await tab.keyboard.press('Tab');
      }
      throw new Error(`Tab never reaches #${id}`);
    };
    await focusOn('listing');
    await chooseWithKey(tab, 'Space', examplePath);
    await waitForRunEnd(tab);
    await focusOn('save');
    await tab.keyboard.press('Enter');
    assert.deepEqual(await savedFile(tab, 'links.html'), nativePage(examplePath));
    await tab.close();
  });

  // The same page with 32 MB of memory at most, which the web build makes with its tests.
  const smallMemoryPage = path.resolve(path.dirname(pagePath), '..', 'web-small-memory',
    'index.html');
  test('says that memory ran out where it does, and stays responsive', async () => {
    assert.ok(fs.existsSync(smallMemoryPage),
      `${smallMemoryPage} is missing: build the web build with its tests`);
    const file = listing('large.txt', manyListings(700000));  // about 40 MB
    const tab = await openPage(`file://${smallMemoryPage}`);
    await convert(tab, file);
    const messages = await tab.$eval('#messages', (log) => log.textContent);
    assert.ok(messages.endsWith('Reading in large.txt.\r\nRan out of memory.'), messages);
    const error = await tab.$eval('#messages .error', (line) => line.textContent);
    assert.equal(error, 'Ran out of memory.');
    assert.equal(await saveButton(tab), null);
    await (await tab.$('#listing')).uploadFile(examplePath);
    await tab.waitForFunction(() => !document.getElementById('save').hidden);
    assert.equal(await saveButton(tab), 'Save links.html');
    await tab.close();
  });

  test('a run can be cancelled, and the next one goes ahead', async () => {
    const file = listing('million.txt', manyListings(1000000));
    const tab = await openPage(origins['served on 127.0.0.1']());
    await (await tab.$('#listing')).uploadFile(file);
    await tab.waitForSelector('#cancel:not([hidden])');
    await tab.keyboard.press('Escape');
    assert.equal(await tab.$eval('#busy', (busy) => busy.textContent), 'Cancelled.');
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
