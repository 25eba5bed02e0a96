// The editor's web page in a real browser (Debian's chromium, and
// firefox-esr where it runs), driven through puppeteer-core with real input:
// keys typed at the questions, the pointer moved and clicked over the canvas.
//
//   node page.test.mjs BUILD WEB_BUILD [--screenshot FILE.png]
//
// BUILD is the native build (the scripted editor makes the reference file,
// velmora-conformance-check checks the download); WEB_BUILD is build-web/.
// Every wait is bounded; the server and the browsers are stopped at the end.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

import { serve } from './serve.mjs';

const [build, webBuild] = process.argv.slice(2);
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshotPath = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;
if (!build || !webBuild) {
  console.error('usage: node page.test.mjs BUILD WEB_BUILD [--screenshot FILE.png]');
  process.exit(2);
}
const WaitMs = 20000;
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-web-'));

// The whole test is bounded too, whatever hangs.
const watchdog = setTimeout(() => {
  console.error('FAIL: the browser tests did not finish in 240 s');
  process.exit(1);
}, 240000);

// ---- The track: the oval the window test draws, on a 480x240 area.
const answers = ['OVAL', '30', '240', '3', '90', 'Velmora oval'];
const centre = [[410, 120], [397, 147], [360, 170], [305, 185], [240, 190], [175, 185], [120, 170], [83, 147],
  [70, 120], [83, 93], [120, 70], [175, 55], [240, 50], [305, 55], [360, 70], [397, 93], [410, 120]];
const markers = [[240, 25], [240, 75], [45, 120], [95, 120], [240, 165], [240, 215], [385, 120], [435, 120]];
const start = [410, 140];
// Display pixels and the palette colour the stamped road gives them.
const Black = [0, 0, 0], Green = [0x00, 0xAA, 0x00];
const roadSamples = [
  [410, 120, Black], [240, 50, Black], [70, 120, Black], [240, 190, Black], [240, 65, Black], [240, 175, Black],
  [428, 120, Black], [240, 120, Green], [240, 25, Green], [240, 215, Green], [440, 120, Green], [0, 0, Green],
  [479, 239, Green], [480, 100, Black], [100, 240, Black], [600, 400, Black],
];

let failures = 0;
function fail(message) {
  failures++;
  console.log(`  FAIL: ${message}`);
}
function check(condition, message) {
  if (!condition) fail(message);
  return condition;
}

// ---- The native scripted editor's file for the same clicks and answers.
function scriptedTrack(label, answerList, endKey = 'Enter') {
  const folder = path.join(tmp, 'scripted-' + label);
  fs.mkdirSync(folder);
  const events = [...centre.map(p => `click ${p[0]} ${p[1]}`), `key ${endKey}`,
    ...[...markers, start].map(p => `click ${p[0]} ${p[1]}`)].join('\n') + '\n';
  fs.writeFileSync(path.join(folder, 'events'), events);
  const run = spawnSync(path.resolve(build, 'velmora-trackedit-scripted'), ['events'], {
    cwd: folder, input: Buffer.from(answerList.join('\n') + '\n', 'utf8'), timeout: 60000, encoding: 'latin1',
  });
  if (run.status !== 0) throw new Error(`the scripted editor ended with ${run.status}: ${run.stderr}`);
  return fs.readFileSync(path.join(folder, answerList[0] + '.92s'));
}

function conforms(file, name) {
  const run = spawnSync(path.resolve(build, 'velmora-conformance-check'), [file, name], {
    timeout: 30000, encoding: 'utf8',
  });
  return check(run.status === 0, `${file} fails the libtifiles conformance check:\n${run.stdout}${run.stderr}`);
}

function sameBytes(got, want, what) {
  if (Buffer.compare(Buffer.from(got), Buffer.from(want)) === 0) return true;
  const at = [...want].findIndex((b, i) => got[i] !== b);
  const diffs = [...want].map((b, i) => [i, got[i], b]).filter(d => d[1] !== d[2]).slice(0, 12);
  fail(`${what}: ${got.length} bytes, the scripted editor's ${want.length}; first difference at offset ${at}` +
    ` (offset: got, expected ${diffs.map(d => `${d[0]}: ${d[1]}, ${d[2]}`).join('; ')})`);
  return false;
}

// ---- Driving the page.
class Tab {
  constructor(browser, page, downloads) {
    this.browser = browser;
    this.page = page;
    this.downloads = downloads;
    this.errors = [];
    page.on('pageerror', e => this.errors.push(e.message));
  }

  static async open(browser, url, viewport) {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    let downloads = null;
    if (browser.kind === 'chromium') {
      downloads = fs.mkdtempSync(path.join(tmp, 'downloads-'));
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    }
    await page.goto(url, { timeout: WaitMs });
    const tab = new Tab(browser, page, downloads);
    await tab.waitState('question');
    return tab;
  }

  async waitState(state) {
    await this.page.waitForFunction(s => document.body.dataset.state === s, { timeout: WaitMs }, state);
  }
  // Until the program sleeps with everything handed over taken.
  async settle() {
    await this.page.waitForFunction(() => window.velmoraPage.idle, { timeout: WaitMs, polling: 10 });
  }
  async answer(text) {
    await this.waitState('question');
    await this.page.keyboard.type(text);
    await this.page.keyboard.press('Enter');
  }
  async consoleText() {
    return this.page.evaluate(() => window.velmoraPage.consoleText());
  }
  // A whole page pixel inside display pixel (x, y), as a mouse gives it
  // (some browsers round what the test hands over to whole page pixels), as
  // near the middle as that allows; the display pixel is at least one page
  // pixel wide at every scale tested.
  async pagePoint(x, y) {
    const r = await this.page.evaluate(() => {
      const b = document.getElementById('display').getBoundingClientRect();
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    const kx = r.width / 640, ky = r.height / 480;
    return [Math.ceil(r.left + x * kx + (kx - 1) / 2), Math.ceil(r.top + y * ky + (ky - 1) / 2)];
  }
  // As a person clicks: the pointer comes to rest, then the button goes
  // down and up.  (A press that arrives together with the move is placed
  // where the program last read the pointer, as in the window.)
  async click(x, y) {
    const [px, py] = await this.pagePoint(x, y);
    await this.page.mouse.move(px, py);
    await this.settle();
    await this.page.mouse.down();
    await this.page.mouse.up();
    await this.settle();
  }
  // A touch: the press comes with its position, no move before it.  The
  // taps come at different moments of the program's polling (it sleeps a
  // quarter second at a time in each of its requests), as a person's do.
  async tap(x, y) {
    const [px, py] = await this.pagePoint(x, y);
    this.taps = (this.taps || 0) + 1;
    await new Promise(r => setTimeout(r, (this.taps % 3) * 260));
    if (this.browser.kind === 'firefox') {
      // Its headless mode synthesizes no touches: a click at once after the
      // move comes nearest.
      await this.page.mouse.move(px, py);
      await this.page.mouse.down();
      await this.page.mouse.up();
    } else {
      await this.page.touchscreen.tap(px, py);
    }
    await this.settle();
  }
  async key(name) {
    await this.page.keyboard.press(name);
    await this.settle();
  }
  async scale() {
    return this.page.evaluate(() => {
      const c = document.getElementById('display');
      return { scale: Number(c.dataset.scale), width: c.getBoundingClientRect().width, ratio: devicePixelRatio };
    });
  }
  // Colours of the canvas at display pixels.
  async pixels(points) {
    return this.page.evaluate(pts => {
      const c = document.getElementById('display').getContext('2d');
      return pts.map(([x, y]) => Array.from(c.getImageData(x, y, 1, 1).data.slice(0, 3)));
    }, points);
  }
  async ended() {
    await this.waitState('ended');
    return this.page.evaluate(() => window.velmoraPage.status);
  }
  async tracks() {
    return this.page.evaluate(() => window.velmoraPage.tracks());
  }
  // The file the browser saved; null when none came within the wait.
  async downloaded(name, waitMs = WaitMs) {
    if (!this.downloads) return null;
    const file = path.join(this.downloads, name);
    const until = Date.now() + waitMs;
    while (Date.now() < until) {
      if (fs.existsSync(file) && !fs.readdirSync(this.downloads).some(f => f.endsWith('.crdownload'))) {
        return file;
      }
      await new Promise(r => setTimeout(r, 50));
    }
    return null;
  }
  downloadsMade() {
    return this.downloads ? fs.readdirSync(this.downloads) : [];
  }
  async newTrack() {
    await this.page.click('#new-track');
    await this.waitState('question');
  }
}

// Draws the oval and answers every question; `during` runs between the
// marker clicks (keys typed there), `atStart` while the start click is
// awaited, `endKey` ends the centre line.
async function drawOval(tab, answerList, { endKey = 'Enter', afterEnd = null, during = null, shot = null,
  skipOpening = false, beforeOpening = null, atOpen = null, atStart = null, tap = false } = {}) {
  const point = (x, y) => (tap ? tab.tap(x, y) : tab.click(x, y));
  if (beforeOpening) await beforeOpening();
  if (!skipOpening) for (const a of answerList.slice(0, 3)) await tab.answer(a);
  await tab.waitState('display');
  await tab.settle();
  if (atOpen) await atOpen();
  for (const [x, y] of centre) await point(x, y);
  await tab.key(endKey);
  if (afterEnd) await afterEnd();
  for (let i = 0; i < markers.length; ++i) {
    await point(...markers[i]);
    if (during && i === 3) await during();
  }
  if (shot) {
    await tab.page.mouse.move(...await tab.pagePoint(...start));
    await tab.settle();
    await tab.page.screenshot({ path: shot });
  }
  if (atStart) await atStart();
  await point(...start);
  for (const a of answerList.slice(3)) await tab.answer(a);
}

// ---- The cases.
const cases = [];
function test(name, body) {
  cases.push({ name, body });
}

// One viewport for each way the display is scaled: whole factor 1, whole
// factor 2, and factor 2 in device pixels on a high-density screen.
// The last is a touch screen: every point is a tap, with no move before it.
const viewports = [
  { label: 'scale 1', viewport: { width: 900, height: 860 }, scale: 1, cssWidth: 640 },
  { label: 'scale 2', viewport: { width: 1400, height: 1400 }, scale: 2, cssWidth: 1280 },
  { label: 'scale 2 on a touch screen of density 2',
    viewport: { width: 900, height: 860, deviceScaleFactor: 2, hasTouch: true }, scale: 2, cssWidth: 640, tap: true },
];

for (const v of viewports) {
  test(`a whole run at ${v.label} gives the scripted editor's file, offered for download`, async (browser, url) => {
    const want = scriptedTrack('oval-' + v.label.replace(/\W+/g, '-') + '-' + browser.kind, answers);
    const tab = await Tab.open(browser, url, v.viewport);
    const placed = await tab.scale();
    check(placed.scale === v.scale && Math.abs(placed.width - v.cssWidth) < 0.5,
      `the display is placed at scale ${placed.scale}, ${placed.width} page pixels wide; expected scale ${v.scale}`);
    // While a marker point or the start is awaited, the cursor is drawn at
    // the pointer: its white inside, right of and below its tip, on the
    // grass inside the oval.
    const cursorDrawn = async step => {
      if (v.tap) return;
      await tab.page.mouse.move(...await tab.pagePoint(240, 120));
      await tab.settle();
      const [body] = await tab.pixels([[241, 122]]);
      check(body.join() === '255,255,255', `${step}: the cursor is not drawn at the pointer (240, 120): ${body}`);
    };
    await drawOval(tab, answers, {
      during: () => cursorDrawn('the markers'),
      atStart: () => cursorDrawn('the start'),
      atOpen: async () => {
        // The pointer beyond the area: the driver's cursor is drawn where the
        // range confines it (21 pixels inside the area), the system's hidden.
        const [px, py] = await tab.pagePoint(600, 400);
        await tab.page.mouse.move(px, py);
        await tab.settle();
        const [hot, body] = await tab.pixels([[458, 218], [459, 220]]);
        check(hot.join() === Black.join() && body.join() === '255,255,255',
          `the cursor is not drawn at the confined position (458, 218): ${hot}, ${body}`);
        const cursor = await tab.page.evaluate(() => getComputedStyle(document.getElementById('display')).cursor);
        check(cursor === 'none', `the system pointer over the display is "${cursor}", expected none`);
      },
      afterEnd: async () => {
        if (v.scale !== 1 || browser.kind !== 'chromium') return;
        const got = await tab.pixels(roadSamples.map(s => [s[0], s[1]]));
        roadSamples.forEach(([x, y, colour], i) =>
          check(got[i].join() === colour.join(), `pixel ${x} ${y} is ${got[i]}, expected ${colour}`));
      },
      shot: v.scale === 1 && browser.kind === 'chromium' ? screenshotPath : null,
      tap: v.tap,
    });
    const status = await tab.ended();
    check(status === 0, `the run ended with status ${status}`);
    const text = await tab.consoleText();
    for (const prompt of ['Name of track (8 char max) : ', 'Width in words (15-40) :', 'heigth in pixels (118-480) :',
      'Number of lap in a race : ', 'start angle (deg) = ', "Comment (appear in var-link's screen) : "]) {
      check(text.includes(prompt), `the console pane does not show "${prompt}"`);
    }
    const folder = await tab.page.evaluate(() => window.velmoraPage.folder);
    check(JSON.stringify(folder) === '["OVAL.92s"]', `the run's folder holds ${JSON.stringify(folder)}, expected the track alone`);
    const title = await tab.page.evaluate(() => document.getElementById('title').textContent);
    check(title === 'Velmora track editor - OVAL', `the title line says "${title}" after the display closed`);
    const tracks = await tab.tracks();
    check(tracks.length === 1 && tracks[0].name === 'OVAL.92s', `the list of tracks holds ${JSON.stringify(tracks.map(t => t.name))}`);
    if (tracks.length) sameBytes(tracks[0].bytes, want, 'the track in the list');
    if (browser.kind === 'chromium') {
      const file = await tab.downloaded('OVAL.92s');
      if (check(file, 'no OVAL.92s was downloaded')) {
        sameBytes(fs.readFileSync(file), want, 'the downloaded OVAL.92s');
        conforms(file, 'OVAL');
      }
    }
    if (v.scale === 1) {
      // New track: a fresh run in the same tab, the list kept.
      await tab.newTrack();
      check((await tab.consoleText()).startsWith('Name of track (8 char max) : '), 'the new run does not ask for the name');
      const kept = await tab.tracks();
      check(kept.length === 1 && kept[0].name === 'OVAL.92s', `after New track the list holds ${JSON.stringify(kept.map(t => t.name))}`);
    }
    check(!tab.errors.length, `page errors: ${tab.errors.join('; ')}`);
    await tab.page.close();
  });
}

test('keys typed after the (cursor) key that ends the centre line and during the markers begin the laps answer',
  async (browser, url) => {
    // "1" right after the ending key, "2" during the markers: the laps
    // answer is 12, finished with Enter at the question.
    // A cursor key ends the line: its second code must not reach the answer.
    // The comment goes through the calculator's character set.
    const comment = 'Ovale à droite, 2×';
    const want = scriptedTrack('keys-' + browser.kind, ['OVAL', '30', '240', '12', '90', comment], 'Left');
    const tab = await Tab.open(browser, url, viewports[0].viewport);
    await drawOval(tab, ['OVAL', '30', '240', '', '90', comment], {
      endKey: 'ArrowLeft',
      afterEnd: () => tab.key('1'),
      during: () => tab.key('2'),
    });
    const status = await tab.ended();
    check(status === 0, `the run ended with status ${status}`);
    const text = await tab.consoleText();
    check(text.includes('Number of lap in a race : 12\n'), `the laps answer is not echoed as 12:\n${text}`);
    const tracks = await tab.tracks();
    if (check(tracks.length === 1, 'no track was made')) sameBytes(tracks[0].bytes, want, 'the track');
    await tab.page.close();
  });

test('keys at a question edit the answer: Backspace, Esc, and at most 126 characters', async (browser, url) => {
  const comment = 'c'.repeat(126);
  const want = scriptedTrack('edits-' + browser.kind, ['OVAL', '30', '240', '3', '90', comment]);
  const tab = await Tab.open(browser, url, viewports[0].viewport);
  const keys = async (...list) => {
    for (const k of list) {
      if (k.length > 1) await tab.page.keyboard.press(k);
      else await tab.page.keyboard.type(k);
    }
  };
  await tab.waitState('question');
  await keys('X', 'Y', 'Escape', 'O', 'V', 'A', 'K', 'Backspace', 'L', 'Enter');
  await tab.waitState('question');
  await keys('4', 'Backspace', '3', '0', 'Enter');
  await drawOval(tab, ['OVAL', '30', '240', '3', '90', comment + 'dddd'], {
    skipOpening: true,
    beforeOpening: () => tab.answer('240'),
  });
  const status = await tab.ended();
  check(status === 0, `the run ended with status ${status}`);
  // The pane shows the answers as edited: what was rubbed out is gone.
  const text = await tab.consoleText();
  check(text.startsWith('Name of track (8 char max) : OVAL\nWidth in words (15-40) :30\n'),
    `the console pane does not show the edited answers:\n${text}`);
  check(text.includes(`Comment (appear in var-link's screen) : ${comment}\n`), 'the comment is not echoed as kept');
  const tracks = await tab.tracks();
  if (check(tracks.length === 1 && tracks[0].name === 'OVAL.92s', `the tracks made: ${JSON.stringify(tracks.map(t => t.name))}`)) {
    sameBytes(tracks[0].bytes, want, 'the track');
  }
  await tab.page.close();
});

test('a non-number at the width question shows run-time error 106, Stop in the drawing and at the laps question end with 255; none offers a file',
  async (browser, url) => {
    const tab = await Tab.open(browser, url, viewports[0].viewport);
    await tab.answer('OVAL');
    await tab.answer('abc');
    const status = await tab.ended();
    check(status === 106, `the run ended with status ${status}, expected 106`);
    const text = await tab.consoleText();
    check(text.includes('Runtime error 106 at 0000:0106.\n'), `no run-time error 106 in the console pane:\n${text}`);
    check((await tab.tracks()).length === 0, 'a track is listed after the error');
    // A fresh run in the same tab; Stop during the drawing ends it with 255.
    await tab.newTrack();
    check(!(await tab.consoleText()).includes('Runtime error'), 'the new run shows the old console text');
    for (const a of answers.slice(0, 3)) await tab.answer(a);
    await tab.waitState('display');
    await tab.settle();
    await tab.click(...centre[0]);
    await tab.click(...centre[1]);
    await tab.page.click('#stop');
    const stopped = await tab.ended();
    check(stopped === 255, `Stop ended the run with status ${stopped}, expected 255`);
    check((await tab.tracks()).length === 0, 'a track is listed after Stop');
    // Stop at the laps question, with the file begun: the temporary file
    // goes, nothing is offered.
    await tab.newTrack();
    await drawOval(tab, answers.slice(0, 3));
    await tab.waitState('question');
    await tab.page.click('#stop');
    const stoppedLate = await tab.ended();
    check(stoppedLate === 255, `Stop at the laps question ended the run with status ${stoppedLate}, expected 255`);
    const folder = await tab.page.evaluate(() => window.velmoraPage.folder);
    check(JSON.stringify(folder) === '[]', `the run's folder holds ${JSON.stringify(folder)} after Stop`);
    check((await tab.tracks()).length === 0, 'a track is listed after Stop at the laps question');
    await new Promise(r => setTimeout(r, 500));
    check(tab.downloadsMade().length === 0, `files were downloaded: ${tab.downloadsMade()}`);
    await tab.page.close();
  });

test('Ctrl+Break in the drawing and at a question ends the run with status 255 and "^C"', async (browser, url) => {
  const tab = await Tab.open(browser, url, viewports[0].viewport);
  for (const a of answers.slice(0, 3)) await tab.answer(a);
  await tab.waitState('display');
  await tab.settle();
  await tab.click(...centre[0]);
  await tab.page.keyboard.down('Control');
  await tab.page.keyboard.press('Pause');
  await tab.page.keyboard.up('Control');
  const status = await tab.ended();
  check(status === 255, `Ctrl+Break ended the run with status ${status}, expected 255`);
  check((await tab.consoleText()).endsWith('^C\n'), 'no "^C" in the console pane');
  check((await tab.tracks()).length === 0, 'a track is listed after Ctrl+Break');
  // At a question too.
  await tab.newTrack();
  await tab.page.keyboard.type('OV');
  await tab.page.keyboard.down('Control');
  await tab.page.keyboard.press('Pause');
  await tab.page.keyboard.up('Control');
  const atQuestion = await tab.ended();
  check(atQuestion === 255, `Ctrl+Break at the name question ended the run with status ${atQuestion}, expected 255`);
  check((await tab.consoleText()).endsWith('^C\n'), 'no "^C" in the console pane after Ctrl+Break at a question');
  await tab.page.close();
});

test('the console pane shows what the calculator stores: a character outside its set as "?"', async (browser, url) => {
  const tab = await Tab.open(browser, url, viewports[0].viewport);
  const prompt = 'Name of track (8 char max) : ';
  await tab.page.keyboard.type('x\u20ACy');
  await tab.settle();
  const shown = await tab.consoleText();
  check(shown.endsWith(prompt + 'x?y'), `the pane shows ${JSON.stringify(shown)}, expected it to end "x?y"`);
  await tab.page.keyboard.press('Backspace');
  await tab.page.keyboard.press('Backspace');
  await tab.settle();
  const rubbed = await tab.consoleText();
  check(rubbed.replace(/ +$/, '').endsWith(prompt + 'x'), `after two Backspaces the pane shows ${JSON.stringify(rubbed)}`);
  await tab.page.close();
});

test('the one-file page works from file://', async (browser) => {
  const want = scriptedTrack('file-' + browser.kind, answers);
  const url = pathToFileURL(path.resolve(webBuild, 'velmora-trackedit.html')).href;
  const tab = await Tab.open(browser, url, viewports[0].viewport);
  await drawOval(tab, answers);
  const status = await tab.ended();
  check(status === 0, `the run ended with status ${status}`);
  const tracks = await tab.tracks();
  if (check(tracks.length === 1, 'no track was made')) sameBytes(tracks[0].bytes, want, 'the track');
  if (browser.kind === 'chromium') {
    const file = await tab.downloaded('OVAL.92s');
    if (check(file, 'no OVAL.92s was downloaded')) sameBytes(fs.readFileSync(file), want, 'the downloaded OVAL.92s');
  }
  await tab.page.close();
});

// Where wasm SIMD is missing (made so here: the browser validates no
// module and compiles none), the run ends at once and says what is missing.
test('a browser without wasm SIMD is told that the editor needs it, and the run ends', async (browser, url) => {
  for (const where of [url, pathToFileURL(path.resolve(webBuild, 'velmora-trackedit.html')).href]) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const refuse = () => Promise.reject(new WebAssembly.CompileError('invalid opcode 0xfd'));
      WebAssembly.validate = () => false;
      WebAssembly.instantiate = refuse;
      WebAssembly.instantiateStreaming = refuse;
    });
    await page.goto(where, { timeout: WaitMs });
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: WaitMs });
    const text = await page.evaluate(() => window.velmoraPage.consoleText());
    check(text.includes('this browser has no WebAssembly SIMD, which the editor needs'),
      `${where}: the console says ${JSON.stringify(text)}`);
    check(await page.evaluate(() => window.velmoraPage.tracks().length === 0), `${where}: a track was offered`);
    await page.close();
  }
});

// ---- Running them in each browser.
async function launch(kind) {
  if (kind === 'chromium') {
    const browser = await puppeteer.launch({
      executablePath: '/usr/bin/chromium', headless: true, timeout: WaitMs,
      args: ['--no-sandbox', '--disable-gpu', '--allow-file-access-from-files'],
    });
    browser.kind = kind;
    return browser;
  }
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true, timeout: WaitMs,
    extraPrefsFirefox: { 'browser.download.dir': tmp, 'browser.download.folderList': 2 },
  });
  browser.kind = kind;
  return browser;
}

const { server, url } = await serve(webBuild);
let browser = null;
try {
  for (const kind of (process.env.BROWSERS || 'chromium firefox').split(' ')) {
    try {
      browser = await launch(kind);
    } catch (e) {
      if (kind === 'chromium') throw e;
      console.log(`SKIP firefox: firefox-esr cannot be started through puppeteer here (${e.message.split('\n')[0]})`);
      continue;
    }
    for (const c of cases) {
      const before = failures;
      try {
        await c.body(browser, url);
      } catch (e) {
        fail(`${e.stack || e}`);
      }
      console.log(`${failures === before ? 'ok  ' : 'FAIL'} ${kind}: ${c.name}`);
    }
    await browser.close();
    browser = null;
  }
} finally {
  if (browser) await browser.close().catch(() => {});
  server.close();
  clearTimeout(watchdog);
  fs.rmSync(tmp, { recursive: true, force: true });
}
console.log(failures ? `${failures} failure(s)` : 'all passed');
process.exit(failures ? 1 : 0);
