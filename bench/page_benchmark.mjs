// The web page's speed: it converts a listing in Debian's Chromium, in turns with `node
// brindle.js` on the same file, and reports the medians, their ratio, where the time goes in
// each (from the moments the program's messages arrive), and the longest task of the page's
// main thread after a conversion.
//
//   node page_benchmark.mjs PAGE BRINDLE_JS LISTING [RUNS]
//
// PAGE is the built index.html, opened from disk. The page's time runs from the moment the
// file is chosen to the line that says what came of it; node's is the whole command's.
// puppeteer-core comes from the browser test's folder: `npm ci --prefix tests/web`.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const [pagePath, brindleJs, listing, runsArg = '5'] = process.argv.slice(2);
const runs = Number(runsArg);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brindle-page-bench-'));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// A run's steps, in seconds, from when each message that begins one arrived, and when the
// run began and ended.
const kStepStarts = [['start-up', 'Reading in '], ['reading', 'Sorting links.'],
  ['sorting', 'Generating '], ['writing', 'Done.']];
function stepsOf(arrivals, end) {
  const steps = {};
  let from = 0;
  for (const [step, next] of kStepStarts) {
    const at = arrivals.find(([, line]) => line.startsWith(next))?.[0] ?? from;
    steps[step] = (at - from) / 1000;
    from = at;
  }
  steps['hand-over'] = (end - from) / 1000;
  return steps;
}

function timeNode() {
  const page = path.join(scratch, 'node-page');
  fs.rmSync(page + '.html', { force: true });
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const arrivals = [];
    const child = spawn('node', [brindleJs, listing, page], { stdio: ['ignore', 'ignore', 'pipe'] });
    child.stderr.on('data', (data) => {
      for (const line of String(data).split('\n')) arrivals.push([performance.now() - start, line]);
    });
    child.on('close', (status) => {
      const end = performance.now() - start;
      if (status !== 0) reject(new Error(`node ${brindleJs} failed`));
      else resolve({ seconds: end / 1000, steps: stepsOf(arrivals, end) });
    });
  });
}

// One conversion in a new tab: its time and steps, and the longest main-thread task after it.
async function timePage(browser) {
  const tab = await browser.newPage();
  await tab.evaluateOnNewDocument(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries()))
      .observe({ type: 'longtask', buffered: true });
    window.arrivals = [];
    addEventListener('DOMContentLoaded', () => new MutationObserver((changes) => {
      for (const change of changes) {
        for (const line of change.addedNodes) {
          window.arrivals.push([performance.now(), line.textContent]);
        }
      }
    }).observe(document.getElementById('messages'), { childList: true }));
  });
  await tab.goto(`file://${path.resolve(pagePath)}`);
  const input = await tab.$('#listing');
  const start = performance.now();
  const pageStart = await tab.evaluate(() => performance.now());
  await input.uploadFile(listing);
  const ended = await tab.waitForFunction(() => {
    const line = document.getElementById('status');
    return line.textContent !== '' && !line.classList.contains('working') &&
      { text: line.textContent, at: performance.now() };
  }, { polling: 'mutation', timeout: 600000 });
  const seconds = (performance.now() - start) / 1000;
  const { text, at } = await ended.jsonValue();
  if (!text.includes('sorted by title')) throw new Error(`the page said: ${text}`);
  await new Promise((resolve) => setTimeout(resolve, 2000));  // the preview loads meanwhile
  const { longest, arrivals } = await tab.evaluate((from) => ({
    longest: Math.max(0, ...window.longTasks.filter((task) => task.startTime + task.duration > from)
      .map((task) => task.duration)),
    arrivals: window.arrivals,
  }), at);
  await tab.close();
  return { seconds, longest,
    steps: stepsOf(arrivals.map(([time, line]) => [time - pageStart, line]), at - pageStart) };
}

function stepLine(name, measured) {
  const steps = Object.keys(measured[0].steps).map((step) =>
    `${step} ${median(measured.map((run) => run.steps[step])).toFixed(3)}`);
  return `         ${name}: ${steps.join(', ')}`;
}

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: path.join(scratch, 'profile'),
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  await timePage(browser);  // the browser's first start of the page, not timed
  const node = [], page = [];
  for (let i = 0; i < runs; i++) {
    node.push(await timeNode());
    page.push(await timePage(browser));
  }
  const a = median(page.map((run) => run.seconds)), b = median(node.map((run) => run.seconds));
  console.log(`       page ${a.toFixed(3)} s, node ${b.toFixed(3)} s: page / node ${
    (a / b).toFixed(2)}  (target at most 1.5: ${a / b <= 1.5 ? 'met' : 'MISSED'})`);
  console.log('       steps, in seconds:');
  console.log(stepLine('page', page));
  console.log(stepLine('node', node));
  const longest = Math.max(...page.map((run) => run.longest));
  console.log(`       longest main-thread task after the conversion: ${longest.toFixed(0)} ms  ` +
    `(target under 200: ${longest < 200 ? 'met' : 'MISSED'})`);
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
