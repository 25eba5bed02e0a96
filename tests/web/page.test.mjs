// The editor's web page in a real browser (Debian's chromium, and
// firefox-esr where it runs), driven through puppeteer-core with real input:
// keys typed at the questions, the pointer moved and clicked over the canvas.
//
//   node page.test.mjs BUILD WEB_BUILD [--screenshot FILE.png]
//
// BUILD is the native build (the scripted editor makes the reference file,
// velmora-conformance-check checks the download); WEB_BUILD is build-web/.
// Every wait is bounded; the server and the browsers are stopped at the end.
import { spawn, spawnSync } from 'node:child_process';
import http from 'node:http';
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
  console.error('FAIL: the browser tests did not finish in 270 s');
  process.exit(1);
}, 270000);

const shotAt = process.argv.indexOf('--phone-screenshot');
const phoneShotPath = shotAt > 0 ? process.argv[shotAt + 1] : null;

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

// velmora-trackinfo's summary of the same bytes under the same name.
function nativeSummary(bytes, name) {
  const folder = fs.mkdtempSync(path.join(tmp, 'summary-'));
  fs.writeFileSync(path.join(folder, name), bytes);
  const run = spawnSync(path.resolve(build, 'velmora-trackinfo'), [name], { cwd: folder, timeout: 30000, encoding: 'utf8' });
  return run.stdout;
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

  // Each in a context of its own: what one test keeps in the browser (the
  // list of tracks, the guide's setting) is not the next one's.
  static async open(browser, url, viewport) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.on('close', () => context.close().catch(() => {}));
    await page.setViewport(viewport);
    let downloads = null;
    if (browser.kind === 'chromium') {
      downloads = fs.mkdtempSync(path.join(tmp, 'downloads-'));
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads,
        browserContextId: context.id });
    }
    await page.goto(url, { timeout: WaitMs });
    const tab = new Tab(browser, page, downloads);
    // Firefox's headless mode synthesizes no touches: there a finger's
    // taps are the mouse's clicks.
    tab.touch = Boolean(viewport.hasTouch) && browser.kind !== 'firefox';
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
    if (this.touch) await this.press('#keys');  // the field, as a finger brings up the keyboard
    await this.page.keyboard.type(text);
    await this.page.keyboard.press('Enter');
  }
  // A button or field, tapped on a touch screen, clicked elsewhere.
  async press(selector) {
    if (this.touch) await this.page.tap(selector);
    else await this.page.click(selector);
  }
  async title() {
    return this.page.evaluate(() => [document.getElementById('title').textContent, document.title]);
  }
  // Events in one turn of the browser: clicks at display pixels, keys.
  async inOneTurn(list) {
    await this.page.evaluate(list => {
      const screen = document.getElementById('screen');
      const b = document.getElementById('display').getBoundingClientRect();
      for (const [what, a, c] of list) {
        if (what === 'key') {
          document.dispatchEvent(new KeyboardEvent('keydown', { key: a, bubbles: true, cancelable: true }));
          continue;
        }
        const at = { clientX: b.left + (a + 0.5) * b.width / 640, clientY: b.top + (c + 0.5) * b.height / 480,
          pointerId: 1, pointerType: 'mouse', bubbles: true, cancelable: true };
        screen.dispatchEvent(new PointerEvent('pointermove', { ...at, buttons: 0 }));
        screen.dispatchEvent(new PointerEvent('pointerdown', { ...at, buttons: 1 }));
        screen.dispatchEvent(new PointerEvent('pointerup', { ...at, buttons: 0 }));
      }
    }, list);
  }
  async drop(name, bytes) {
    await this.page.evaluate((name, bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], name));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    }, name, Array.from(bytes));
    await this.page.waitForFunction(n => document.getElementById('result-text').textContent.startsWith(n + ':'),
      { timeout: WaitMs }, name);
    return this.page.evaluate(() => document.getElementById('result-text').textContent);
  }
  async consoleText() {
    return this.page.evaluate(() => window.velmoraPage.consoleText());
  }
  // A whole page pixel inside display pixel (x, y), as a mouse gives it
  // (some browsers round what the test hands over to whole page pixels), as
  // near the middle as that allows; the display pixel is at least one page
  // pixel wide at every scale tested.
  async pagePoint(x, y) {
    // A zoomed picture scrolls inside its place: the point is brought into
    // view first, as a person pans to it.
    const r = await this.page.evaluate((x, y) => {
      const screen = document.getElementById('screen');
      let b = document.getElementById('display').getBoundingClientRect();
      const s = screen.getBoundingClientRect();
      const px = b.left + x * b.width / 640, py = b.top + y * b.height / 480;
      if (px < s.left + 20 || px > s.right - 20 || py < s.top + 20 || py > s.bottom - 20) {
        screen.scrollLeft += px - (s.left + s.width / 2);
        screen.scrollTop += py - (s.top + s.height / 2);
        b = document.getElementById('display').getBoundingClientRect();
      }
      // And a page taller than the window scrolls to it.
      const wy = b.top + y * b.height / 480;
      if (wy < 0 || wy >= innerHeight) {
        window.scrollBy(0, wy - innerHeight / 2);
        b = document.getElementById('display').getBoundingClientRect();
      }
      return { left: b.left, top: b.top, width: b.width, height: b.height };
    }, x, y);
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
      const r = c.getBoundingClientRect();
      return { scale: Number(c.dataset.scale), width: r.width, height: r.height, ratio: devicePixelRatio };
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
  skipOpening = false, beforeOpening = null, atOpen = null, atStart = null, tap = false, skipStart = false } = {}) {
  const point = (x, y) => (tap ? tab.tap(x, y) : tab.click(x, y));
  if (beforeOpening) await beforeOpening();
  if (!skipOpening) for (const a of answerList.slice(0, 3)) await tab.answer(a);
  await tab.waitState('display');
  await tab.settle();
  if (atOpen) await atOpen();
  for (const [x, y] of centre) await point(x, y);
  if (tap) {
    // No key on a touch screen: the page's End line button sends one.
    await tab.page.waitForFunction(() => getComputedStyle(document.getElementById('end-line')).visibility === 'visible',
      { timeout: WaitMs });
    if (tab.phoneShot) {
      await tab.press('#zoom');  // back to 1x for the picture of the layout
      await tab.page.evaluate(() => window.scrollTo(0, 0));
      await tab.page.screenshot({ path: tab.phoneShot });
      await tab.press('#zoom');
      await tab.press('#zoom');
    }
    await tab.press('#end-line');
    await tab.settle();
  } else {
    await tab.key(endKey);
  }
  if (afterEnd) await afterEnd();
  await tab.settle();
  const endLine = await tab.page.evaluate(() => getComputedStyle(document.getElementById('end-line')).visibility);
  check(endLine === 'hidden', `after the centre line the End line button is ${endLine}`);
  for (let i = 0; i < markers.length; ++i) {
    await point(...markers[i]);
    if (during && i === 3) await during();
  }
  if (shot) {
    await tab.page.mouse.move(...await tab.pagePoint(...start));
    await tab.settle();
    await tab.page.screenshot({ path: shot });
  }
  if (skipStart) return;
  if (atStart) await atStart();
  await point(...start);
  for (const a of answerList.slice(3)) await tab.answer(a);
}

// ---- The cases.
const cases = [];
function test(name, body) {
  cases.push({ name, body });
}

// The page sizes people use: a laptop (whole factor 1), a large screen
// (whole factor 2), and a phone in portrait (390x844 page pixels at density
// 3, a touch screen: the picture takes the full width, every point is a tap
// with no move before it, the answers go through the field, the line is
// ended with the End line button, and the points are placed on the picture
// zoomed to twice its size, scrolled to each point).
const viewports = [
  { label: '1366x768', viewport: { width: 1366, height: 768 }, scale: 1, cssWidth: 640 },
  { label: '1920x1080', viewport: { width: 1920, height: 1080 }, scale: 2, cssWidth: 1280 },
  { label: 'a phone, 390x844 at density 3',
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    scale: 0, cssWidth: 390, tap: true },
];

// The kept result on the display: the inspector's picture, markers and start
// over the track.
const resultSamples = [[240, 30, [0xFF, 0x55, 0x55]], [50, 120, [0xFF, 0xFF, 0x55]], [240, 170, [0x55, 0xFF, 0xFF]],
  [390, 120, [0xFF, 0x55, 0xFF]], [410, 140, [0xFF, 0xFF, 0xFF]], [240, 120, Green], [500, 100, Black]];

for (const v of viewports) {
  test(`a whole run at ${v.label} gives the scripted editor's file, offered for download, and keeps it`, async (browser, url) => {
    const want = scriptedTrack('oval-' + v.label.replace(/\W+/g, '-') + '-' + browser.kind, answers);
    const viewport = browser.kind === 'firefox' ? { ...v.viewport, isMobile: false } : v.viewport;
    // The laptop's run goes on after a reload with no server (offline): it
    // has a server of its own, stopped then.
    const own = v.scale === 1 && url.startsWith('http') ? await serve(webBuild) : null;
    if (own) url = own.url;
    const tab = await Tab.open(browser, url, viewport);
    const placed = await tab.scale();
    // The full width of the phone: the page's, less a scroll bar where the
    // browser draws one.
    const cssWidth = v.tap ? await tab.page.evaluate(() => document.documentElement.clientWidth) : v.cssWidth;
    check(placed.scale === v.scale && Math.abs(placed.width - cssWidth) < 0.5 &&
      Math.abs(placed.height - cssWidth * 0.75) < 0.5,
      `the display is placed at scale ${placed.scale}, ${placed.width}x${placed.height} page pixels; expected scale ${v.scale}, ${v.cssWidth} wide`);
    const layout = await tab.page.evaluate(() => {
      const rect = id => document.getElementById(id).getBoundingClientRect().toJSON();
      const h1 = document.getElementById('title');
      return { canvas: rect('display'), guide: rect('guide'), guideShown: !document.getElementById('guide').hidden,
        titleWraps: getComputedStyle(h1).whiteSpace !== 'nowrap', inputMode: document.getElementById('keys').inputMode };
    });
    const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    check(layout.guideShown && !overlap(layout.canvas, layout.guide),
      `on the first visit the guide is ${layout.guideShown ? 'over the picture' : 'not shown'}`);
    check(layout.titleWraps, 'the title line does not wrap');
    if (v.tap) {
      await tab.answer(answers[0]);
      await tab.page.waitForFunction(() => document.getElementById('status').textContent.includes('15 is 240'),
        { timeout: WaitMs }).catch(() => {});
      const mode = await tab.page.evaluate(() => [document.getElementById('keys').inputMode,
        document.getElementById('status').textContent]);
      check(mode[0] === 'numeric' && mode[1].includes('15 is 240 pixels'),
        `at the width question the field asks for ${mode[0]} and the hint says "${mode[1]}"`);
      // The zoom control: twice the size, the picture scrolling in its place.
      await tab.press('#zoom');
      await tab.press('#zoom');
      if (phoneShotPath && browser.kind === 'chromium') tab.phoneShot = phoneShotPath;
      const zoomed = await tab.scale();
      check(Math.abs(zoomed.width - 3 * cssWidth) < 0.5, `zoomed, the display is ${zoomed.width} page pixels wide`);
    }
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
      skipOpening: Boolean(v.tap),
      beforeOpening: v.tap ? async () => { for (const a of answers.slice(1, 3)) await tab.answer(a); } : null,
      atOpen: async () => {
        if (v.tap) return;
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
    check(/\nwrote OVAL\.92s to your downloads, \d+ bytes\n/.test(text) && !text.includes('/tracks'),
      `the closing line does not name the download:\n${text}`);
    const folder = await tab.page.evaluate(() => window.velmoraPage.folder);
    check(JSON.stringify(folder) === '["OVAL.92s"]', `the run's folder holds ${JSON.stringify(folder)}, expected the track alone`);
    const title = await tab.page.evaluate(() => document.getElementById('title').textContent);
    check(title === 'Velmora track editor - OVAL', `the title line says "${title}" after the display closed`);
    const tracks = await tab.tracks();
    check(tracks.length === 1 && tracks[0].name === 'OVAL.92s', `the list of tracks holds ${JSON.stringify(tracks.map(t => t.name))}`);
    if (tracks.length) sameBytes(tracks[0].bytes, want, 'the track in the list');
    // The finished track stays on the display with its markers and start,
    // and the inspector's summary beside it.
    await tab.page.waitForFunction(() => !document.getElementById('result').hidden, { timeout: WaitMs });
    const kept = await tab.pixels(resultSamples.map(s => [s[0], s[1]]));
    resultSamples.forEach(([x, y, colour], i) =>
      check(kept[i].join() === colour.join(), `after the run, display pixel ${x} ${y} is ${kept[i]}, expected ${colour}`));
    const summary = await tab.page.evaluate(() => document.getElementById('result-text').textContent);
    check(summary.startsWith(`OVAL.92s: sound track, ${want.length} bytes\n  name:     OVAL\n`) &&
      summary.includes('  laps:     3\n') && summary.includes('  start:    (410, 140), angle 90 degrees\n'),
      `the summary is not the inspector's:\n${summary}`);
    const native = nativeSummary(want, 'OVAL.92s');
    check(summary === native, `the page's summary differs from velmora-trackinfo's:\n${summary}\n---\n${native}`);
    if (browser.kind === 'chromium') {
      const file = await tab.downloaded('OVAL.92s');
      if (check(file, 'no OVAL.92s was downloaded')) {
        sameBytes(fs.readFileSync(file), want, 'the downloaded OVAL.92s');
        conforms(file, 'OVAL');
      }
    }
    if (v.scale === 1) await keptAcrossReload(tab, browser, own, want);
    check(!tab.errors.length, `page errors: ${tab.errors.join('; ')}`);
    await tab.page.close();
  });
}

test('Undo takes back a point and is off with none to take back; Open track… with every default and Keep markers ' +
  'gives the file opened; a dropped file that is no track starts no run', async (browser, url) => {
  const want = scriptedTrack('undo-open-' + browser.kind, answers);
  const tab = await Tab.open(browser, url, viewports[0].viewport);
  const enabled = () => tab.page.evaluate(() => [window.velmoraPage.undoEnabled, window.velmoraPage.keepEnabled]);
  for (const a of answers.slice(0, 3)) await tab.answer(a);
  await tab.waitState('display');
  await tab.settle();
  check((await enabled()).join() === 'false,false', `Undo or Keep markers is on before any point: ${await enabled()}`);
  const title = await tab.page.evaluate(() => document.getElementById('title').textContent);
  check(title.includes('right click or Undo takes back'), `the title line does not name Undo: "${title}"`);
  await tab.click(300, 150);  // a mistaken first point
  check((await enabled())[0] === true, 'Undo is off with a point to take back');
  await tab.page.click('#undo');
  await tab.settle();
  check((await enabled())[0] === false, 'Undo is still on once the only point is taken back');
  await drawOval(tab, answers, { skipOpening: true });
  check(await tab.ended() === 0, 'the run with an undone point did not end with status 0');
  let tracks = await tab.tracks();
  if (check(tracks.length === 1, `${tracks.length} tracks after the first run`)) sameBytes(tracks[0].bytes, want, 'the track drawn with Undo');

  // The track made, opened again: every default and Keep markers.
  const old = path.join(tmp, 'opened-' + browser.kind + '.92s');
  fs.writeFileSync(old, want);
  const input = await tab.page.$('#open-file');
  await input.uploadFile(old);
  for (let i = 0; i < 3; ++i) await tab.answer('');
  check((await tab.consoleText()).includes('Name of track (8 char max) : [OVAL] '), 'the old name is not shown after its prompt');
  await tab.waitState('display');
  await tab.settle();
  await tab.key('Enter');
  check((await enabled()).join() === 'false,true', `at the first marker point Undo/Keep markers are ${await enabled()}`);
  await tab.page.click('#keep-markers');
  for (let i = 0; i < 3; ++i) await tab.answer('');
  check(await tab.ended() === 0, 'the opened run did not end with status 0');
  // The same name: the entry is replaced, the earlier one kept as its backup.
  tracks = await tab.tracks();
  if (check(tracks.length === 1 && tracks[0].backup, `${tracks.length} tracks after the opened run, backup ${tracks[0] && !!tracks[0].backup}`)) {
    sameBytes(tracks[0].bytes, want, 'the opened track, every default kept');
    sameBytes(tracks[0].backup, want, 'its backup, the track first drawn');
  }

  // A drop on the display of something that is no track file: a message, no run.
  const runs = await tab.page.evaluate(() => window.velmoraPage.runs);
  await tab.page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['not a track'], 'notes.txt'));
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  await tab.page.waitForFunction(() => document.getElementById('status').textContent.includes('notes.txt'), { timeout: WaitMs });
  const status = await tab.page.evaluate(() => document.getElementById('status').textContent);
  check(status === 'notes.txt is not a TI-92 track file (.92s); nothing was opened.', `the status line says "${status}"`);
  check(await tab.page.evaluate(() => window.velmoraPage.runs) === runs, 'a run was started for a file that is no track');
  check(!tab.errors.length, `page errors: ${tab.errors.join('; ')}`);
  await tab.page.close();
});

// After the first run at 1366x768: the guide hidden and remembered; the
// list after a reload (offline, from the service worker, where the page is
// served); dropped files; then a second track of the same name, whose keys
// come in one turn with the last clicks.
async function keptAcrossReload(tab, browser, own, want) {
  await tab.page.click('#guide-toggle');
  check(await tab.page.evaluate(() => document.getElementById('guide').hidden), 'the guide does not hide');
  if (own) {
    await tab.page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
      { timeout: WaitMs });
    // Every file the page needs is in the cache once the worker is active.
    await tab.page.evaluate(() => navigator.serviceWorker.ready);
    own.server.closeAllConnections();
    await new Promise(resolve => own.server.close(resolve));
    const gone = await tab.page.evaluate(u => fetch(u + 'no-such-file', { cache: 'no-store' }).then(r => r.status, () => 'no server'),
      own.url);
    check(gone === 'no server' || gone === 0 || gone >= 400, `the server still answers after it was stopped: ${gone}`);
  }
  await tab.page.reload({ timeout: WaitMs });
  await tab.waitState('question');
  const guideHidden = await tab.page.evaluate(() => document.getElementById('guide').hidden);
  check(guideHidden, 'after a reload the guide is shown again, though it was hidden');
  await tab.page.click('#guide-toggle');
  check(!(await tab.page.evaluate(() => document.getElementById('guide').hidden)), 'the guide does not show again');
  await tab.page.evaluate(() => window.velmoraPage.tracksLoaded);
  const listed = await tab.page.evaluate(() => Array.from(document.querySelectorAll('#tracks li')).map(li => ({
    name: li.dataset.name, text: li.textContent, picture: li.querySelector('canvas').width,
    actions: Array.from(li.querySelectorAll('.track-actions button')).map(b => b.textContent),
  })));
  check(listed.length === 1 && listed[0].name === 'OVAL.92s' && listed[0].picture === 480 &&
    listed[0].text.includes(`${want.length} bytes, 480×240 pixels`) && listed[0].actions.includes('Download') &&
    listed[0].actions.includes('Remove'), `after a reload the list shows ${JSON.stringify(listed)}`);
  const reloaded = await tab.tracks();
  if (check(reloaded.length === 1, 'the reloaded list is empty')) sameBytes(reloaded[0].bytes, want, 'the track after a reload');

  // Dropped files: a track is shown as the inspector shows it, anything else
  // named as no track.
  const good = await tab.drop('dropped.92s', want);
  check(good.startsWith(`dropped.92s: sound track, ${want.length} bytes\n`), `the dropped track shows:\n${good}`);
  const bad = await tab.drop('notes.92s', Buffer.from('not a track at all\n'));
  check(/^notes\.92s: faulty at offset \d+ \(0x[0-9A-F]+\)/.test(bad) && bad.includes('not a Velmora track'),
    `the dropped non-track shows:\n${bad}`);

  // The same name again: the start click, six more clicks and the key 7 in
  // one turn, then 3 Enter 90 Enter at the questions: every key reaches the
  // laps answer before the display has closed, so laps is 73 and angle 90.
  // The list keeps one OVAL.92s, the first as its backup.
  await drawOval(tab, answers.slice(0, 3), {
    shot: null,
    skipStart: true,
  });
  await tab.inOneTurn([['click', ...start], ['click', 100, 100], ['click', 110, 100], ['click', 120, 100],
    ['click', 130, 100], ['click', 140, 100], ['click', 150, 100], ['key', '7']]);
  for (const a of ['3', '90', 'again']) await tab.answer(a);
  check(await tab.ended() === 0, 'the second run did not end with status 0');
  const text = await tab.consoleText();
  check(text.includes('Number of lap in a race : 73\nstart angle (deg) = 90\n'),
    `the keys of the last turn are not the start of the laps answer:\n${text}`);
  check(text.includes(', replaced the earlier file (kept as OVAL.92s~ in the list)'), `the closing line says nothing of the earlier track:\n${text}`);
  const second = await tab.tracks();
  if (check(second.length === 1 && second[0].backup, `after a second OVAL the list holds ${second.length} entries`)) {
    sameBytes(second[0].backup, want, 'the backup of the first OVAL');
  }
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
    // New track and leaving the page in the middle of the drawing ask first;
    // declined, the drawing goes on.
    const asked = [];
    const decline = dialog => {
      asked.push(dialog.type());
      dialog.dismiss().catch(() => {});
    };
    tab.page.on('dialog', decline);
    await tab.page.click('#new-track');
    await tab.page.evaluate(() => { location.reload(); }).catch(() => {});
    await new Promise(r => setTimeout(r, 500));
    tab.page.off('dialog', decline);
    check(asked.includes('confirm') && asked.includes('beforeunload'), `leaving the drawing asked: ${JSON.stringify(asked)}`);
    check(await tab.page.evaluate(() => window.velmoraPage.state) === 'display', 'the drawing did not go on after the questions were declined');
    await tab.page.click('#stop');
    const stopped = await tab.ended();
    check(stopped === 255, `Stop ended the run with status ${stopped}, expected 255`);
    const [afterStop, tabTitle] = await tab.title();
    check(afterStop === 'Velmora track editor - OVAL' && tabTitle === afterStop,
      `after Stop the title line says "${afterStop}" and the tab "${tabTitle}"`);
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
  const [afterBreak, tabTitle] = await tab.title();
  check(afterBreak === 'Velmora track editor - OVAL' && tabTitle === afterBreak,
    `after Ctrl+Break the title line says "${afterBreak}" and the tab "${tabTitle}"`);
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

test('keys typed ahead as the display opens keep their order: the first ends the line, the next begins the laps answer',
  async (browser, url) => {
    const tab = await Tab.open(browser, url, viewports[0].viewport);
    await tab.answer('OVAL');
    await tab.answer('30');
    await tab.waitState('question');
    await tab.inOneTurn(['2', '4', '0', 'Enter', '5', '6'].map(k => ['key', k]));
    await tab.waitState('display');
    await tab.settle();
    for (const p of [...markers, start]) await tab.click(...p);
    for (const a of ['1', '90', '']) await tab.answer(a);
    check(await tab.ended() === 0, 'the run did not end with status 0');
    const text = await tab.consoleText();
    check(text.includes('heigth in pixels (118-480) :240\n') && text.includes('Number of lap in a race : 61\n'),
      `the keys typed ahead are not in their order:\n${text}`);
    await tab.page.close();
  });

// The first question is on the screen before the program has started (the
// program's compile is held back here until the answers are typed): what
// is typed meanwhile waits for it, in its order, and the question the page
// showed is not written twice once the program writes its own.
test('answers typed before the program has started wait for it, in their order, under the question shown once',
  async (browser, url) => {
    for (const where of [url, url + 'velmora-trackedit.html']) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewports[0].viewport);
      await page.evaluateOnNewDocument(() => {
        let release;
        const held = new Promise(resolve => { release = resolve; });
        window.releaseProgram = release;
        for (const name of ['instantiate', 'instantiateStreaming']) {
          const real = WebAssembly[name].bind(WebAssembly);
          WebAssembly[name] = (...args) => held.then(() => real(...args));
        }
      });
      await page.goto(where, { timeout: WaitMs });
      const tab = new Tab(browser, page, null);
      await tab.waitState('question');
      check(await tab.consoleText() === 'Name of track (8 char max) : ' &&
        await page.evaluate(() => window.velmoraPage.firstReadAt === 0),
      `${where}: before the program, the console shows ${JSON.stringify(await tab.consoleText())}`);
      for (const a of ['OVAL', '30']) {
        await page.keyboard.type(a);
        await page.keyboard.press('Enter');
      }
      await page.evaluate(() => window.releaseProgram());
      await tab.answer('240');
      await tab.waitState('display');
      await tab.settle();
      await tab.key('Enter');
      for (const p of [...markers, start]) await tab.click(...p);
      for (const a of ['3', '90', '']) await tab.answer(a);
      check(await tab.ended() === 0, `${where}: the run did not end with status 0`);
      const text = await tab.consoleText();
      check(text.startsWith('Name of track (8 char max) : OVAL\nWidth in words (15-40) :30\n') &&
        text.includes('heigth in pixels (118-480) :240\n') && text.split('Name of track').length === 2,
      `${where}: the answers typed ahead are not where they belong:\n${text}`);
      check(tab.errors.length === 0, `${where}: the page threw ${tab.errors.join('; ')}`);
      await page.close();
      await context.close().catch(() => {});
    }
  });

test('tracks named "", "." and ".." download under names of their own', async (browser, url) => {
  if (browser.kind !== 'chromium') return;  // where the test sees the downloads
  const tab = await Tab.open(browser, url, viewports[0].viewport);
  const cases = [['', '.92s', 'unnamed.92s'], ['.', '..92s', '_.92s'], ['..', '...92s', '__.92s']];
  for (const [name, file, downloaded] of cases) {
    if (name !== cases[0][0]) await tab.newTrack();
    for (const a of [name, '30', '240']) await tab.answer(a);
    await tab.waitState('display');
    await tab.settle();
    await tab.key('Enter');
    for (const p of [...markers, start]) await tab.click(...p);
    for (const a of ['3', '90', '']) await tab.answer(a);
    check(await tab.ended() === 0, `the run for "${name}" did not end with status 0`);
    check((await tab.consoleText()).includes(`\nwrote ${file} to your downloads as ${downloaded}, `),
      `the closing line for "${name}" does not name ${downloaded}`);
    check(await tab.downloaded(downloaded), `"${name}" was not downloaded as ${downloaded}: ${tab.downloadsMade()}`);
  }
  const names = (await tab.tracks()).map(t => t.name).sort();
  check(JSON.stringify(names) === JSON.stringify(cases.map(c => c[1]).sort()), `the list holds ${JSON.stringify(names)}`);
  await tab.page.close();
});

test('a 300x200 window still gets a picture that takes clicks', async (browser, url) => {
  const tab = await Tab.open(browser, url, { width: 300, height: 200 });
  const placed = await tab.scale();
  check(placed.width >= 160 && Math.abs(placed.height - placed.width * 0.75) < 0.5,
    `the picture is ${placed.width}x${placed.height} page pixels`);
  for (const a of answers.slice(0, 3)) await tab.answer(a);
  await tab.waitState('display');
  await tab.settle();
  await tab.click(240, 120);
  await tab.page.mouse.move(1, 1);  // the cursor away from the point
  await tab.settle();
  const near = [];
  for (let dy = -3; dy <= 3; ++dy) for (let dx = -3; dx <= 3; ++dx) near.push([240 + dx, 120 + dy]);
  const got = await tab.pixels(near);
  check(got.some(c => c.join() === '255,255,255'), 'the click on the small picture placed no point near it');
  await tab.page.close();
});

test('a phone held sideways gives the picture the full height beside the console', async (browser, url) => {
  const viewport = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: browser.kind !== 'firefox',
    hasTouch: browser.kind !== 'firefox' };
  const tab = await Tab.open(browser, url, viewport);
  const got = await tab.page.evaluate(() => {
    const r = id => document.getElementById(id).getBoundingClientRect();
    return { canvas: r('display').toJSON(), console: r('console').toJSON(), header: r('title').bottom, height: innerHeight };
  });
  check(got.canvas.height >= 0.9 * (got.height - got.header - 16) && got.canvas.height > got.console.height &&
    got.canvas.right <= got.console.left + 1,
    `sideways, the picture is ${got.canvas.width}x${got.canvas.height} and the console ${got.console.width}x${got.console.height}`);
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
  const icon = await tab.page.evaluate(() => document.querySelector('link[rel="icon"]').href);
  check(icon.startsWith('data:image/svg+xml,'), `the one-file page's icon is ${icon.slice(0, 40)}`);
  const iconWidth = await tab.page.evaluate(src => new Promise(resolve => {
    const image = new Image();
    image.onload = () => resolve(image.naturalWidth);
    image.onerror = () => resolve(0);
    image.src = src;
  }), icon);
  check(iconWidth === 256, `the one-file page's icon does not show as the 256-pixel picture (${iconWidth})`);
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

// The one-file page carries its wasm deflated; a browser that cannot
// inflate it (no DecompressionStream, made so here) ends the run and says so.
test('the one-file page in a browser without DecompressionStream says why the editor cannot start', async (browser) => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { delete window.DecompressionStream; });
  await page.goto(pathToFileURL(path.resolve(webBuild, 'velmora-trackedit.html')).href, { timeout: WaitMs });
  await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: WaitMs });
  const text = await page.evaluate(() => window.velmoraPage.consoleText());
  check(text.includes('this browser cannot unpack the editor, which needs DecompressionStream'),
    `the console says ${JSON.stringify(text)}`);
  check(await page.evaluate(() => window.velmoraPage.tracks().length === 0), 'a track was offered');
  await page.close();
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

// ---- make serve: every request gets an answer, odd ones included, and the
// server keeps serving; the favicon is there.
async function checkServer() {
  const child = spawn(process.execPath, [path.resolve('serve.mjs'), webBuild], { env: { ...process.env, PORT: '0' } });
  let out = '';
  child.stdout.on('data', d => { out += d; });
  const base = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('make serve printed no address')), WaitMs);
    child.stdout.on('data', () => {
      const m = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
  });
  const get = target => new Promise(resolve => {
    const u = new URL(base);
    const request = http.request({ host: u.hostname, port: u.port, path: target, method: 'GET' }, response => {
      const chunks = [];
      response.on('data', c => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'],
        body: Buffer.concat(chunks) }));
    });
    request.on('error', e => resolve({ status: 'error ' + e.code }));
    request.end();
  });
  const odd = ['/%00', '/%00/../index.html', '/index.html%00.js', '/%', '/%zz', '/%c0%ae%c0%ae/', '/..%2f..%2fetc%2fpasswd',
    '/%2e%2e/%2e%2e/', '//', '/./', '/' + 'x'.repeat(4000), '/%ff%fe', '/a%0d%0aSet-Cookie:%20x', '/?%00', '/#%00',
    '/index.html/', '/inline', '/inline/'];
  let seed = 17;
  for (let i = 0; i < 60; ++i) {  // and some made of any bytes
    let p = '/';
    for (let j = 0; j < 1 + (i % 12); ++j) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      p += '%' + (seed >> 8 & 0xff).toString(16).padStart(2, '0');
    }
    odd.push(p);
  }
  for (const p of odd) {
    const answer = await get(p);
    check(typeof answer.status === 'number', `make serve gave no answer to ${p.slice(0, 60)}: ${answer.status}`);
  }
  const page = await get('/');
  check(page.status === 200 && page.body.includes('Velmora track editor'), `after the odd paths / answers ${page.status}`);
  const favicon = await get('/favicon.ico');
  check(favicon.status === 200 && favicon.type === 'image/svg+xml' &&
    favicon.body.equals(fs.readFileSync(path.join(webBuild, 'velmora-trackedit.svg'))),
    `favicon.ico answers ${favicon.status} ${favicon.type}`);
  const linked = /<link rel="icon" type="image\/svg\+xml" href="([^"]+)">/.exec(page.body.toString());
  const icon = linked ? await get('/' + linked[1]) : { status: 'no icon link' };
  check(icon.status === 200, `the page's icon answers ${icon.status}`);
  for (const f of ['sw.js', 'velmora-trackedit.webmanifest']) {
    const answer = await get('/' + f);
    check(answer.status === 200, `${f} answers ${answer.status}`);
  }
  check(child.exitCode === null, 'make serve ended');
  child.kill();
}
{
  const before = failures;
  await checkServer().catch(e => fail(`${e.stack || e}`));
  console.log(`${failures === before ? 'ok  ' : 'FAIL'} make serve answers odd paths, keeps serving, and serves the favicon`);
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
      if (process.env.ONLY && !c.name.includes(process.env.ONLY)) continue;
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
