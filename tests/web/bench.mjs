// The web page's figures for `make bench` (a benchmark, not a test): in
// Debian's chromium, the time from loading the page to the first question
// and from the height answer's Enter to the first frame of the display on
// the screen, each beside a plain page with a canvas, the page's CPU use while the display
// waits with nothing happening, the road and the encoding of the three
// benchmark shapes in wasm beside the native figures, and
// the size of the one-file page.
//   node bench.mjs BUILD WEB_BUILD [--latency]
// --latency: the load and first-frame times alone (to compare two builds
// quickly, run in turns).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

import { serve } from './serve.mjs';

const [build, webBuild, mode] = process.argv.slice(2);
const latencyOnly = mode === '--latency';
if (!build || !webBuild || (mode !== undefined && !latencyOnly)) {
  console.error('usage: node bench.mjs BUILD WEB_BUILD [--latency]');
  process.exit(2);
}
const WaitMs = 20000;
const watchdog = setTimeout(() => {
  console.error('the web benchmark did not finish in 180 s');
  process.exit(1);
}, 180000);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const { server, url } = await serve(webBuild);
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, timeout: WaitMs, args: ['--no-sandbox', '--disable-gpu'],
});
try {
  // Load to the first question on the screen, and the height answer to the
  // first frame, each in a fresh tab, interleaved with a plain page with a
  // canvas in the same browser (the floor): it draws its canvas when its
  // script runs and again at Enter.  Each time is taken at the animation
  // frame after the change, as the page takes its first frame.
  const plainPage = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>plain</title></head><body>
<canvas width="640" height="480"></canvas><script>
const c = document.querySelector('canvas').getContext('2d', { alpha: false });
const image = c.createImageData(640, 480);
function draw() { image.data.fill(170); c.putImageData(image, 0, 0); }
draw();
requestAnimationFrame(() => { window.questionAt = performance.now(); });
addEventListener('keydown', e => {
  if (e.key !== 'Enter') return;
  window.answeredAt = performance.now();
  draw();
  requestAnimationFrame(() => { window.firstFrameAt = performance.now(); });
});
</script></body></html>`;
  // On an origin of its own (the same server by another name): the editor's
  // service worker answers for the editor's origin.
  const plainUrl = url.replace('127.0.0.1', 'localhost') + 'plain-canvas.html';
  const openTab = async () => {
    const tab = await browser.newPage();
    await tab.setViewport({ width: 1000, height: 900 });
    await tab.setRequestInterception(true);
    tab.on('request', r => r.url() === plainUrl ? r.respond({ contentType: 'text/html', body: plainPage }) : r.continue());
    await tab.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        if (document.body && document.body.dataset.state === 'question' && !window.questionAt)
          requestAnimationFrame(() => { window.questionAt = window.questionAt || performance.now(); });
      }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-state'] });
    });
    return tab;
  };
  // Before each Enter the page has drawn what came before (the answer
  // typed) and rests a moment, as a page does when a person presses the
  // key: a key pressed within the same frame as the last would time the
  // browser's pacing of that frame, not the page.
  const settle = async tab => {
    await tab.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
    await new Promise(r => setTimeout(r, 50));
  };
  const latency = { editorLoad: [], editorRead: [], oneFileLoad: [], plainLoad: [], editorFrame: [], plainFrame: [] };
  // The first round warms the browser up (its processes, caches and
  // compilers) and is not counted.
  const Runs = 11;
  for (let run = -1; run < Runs; ++run) {
    const counted = run >= 0;
    const keep = (list, value) => { if (counted) list.push(value); };
    const tab = await openTab();
    await tab.goto(url, { timeout: WaitMs });
    await tab.waitForFunction(() => window.questionAt > 0, { timeout: WaitMs });
    keep(latency.editorLoad, await tab.evaluate(() => window.questionAt));
    // The question is up before the program has started: when the program
    // itself first reads, for the record.
    await tab.waitForFunction(() => window.velmoraPage.firstReadAt > 0, { timeout: WaitMs });
    keep(latency.editorRead, await tab.evaluate(() => window.velmoraPage.firstReadAt));
    for (const answer of ['BENCH', '40', '480']) {
      await tab.waitForFunction(() => document.body.dataset.state === 'question', { timeout: WaitMs });
      await tab.keyboard.type(answer);
      if (answer === '480') await settle(tab);
      await tab.keyboard.press('Enter');
    }
    await tab.waitForFunction(() => window.velmoraPage.firstFrameAt > 0, { timeout: WaitMs });
    keep(latency.editorFrame, await tab.evaluate(() => window.velmoraPage.firstFrameAt - window.velmoraPage.answeredAt));
    await tab.close();

    const oneFile = await openTab();
    await oneFile.goto(url + 'velmora-trackedit.html', { timeout: WaitMs });
    await oneFile.waitForFunction(() => window.questionAt > 0, { timeout: WaitMs });
    keep(latency.oneFileLoad, await oneFile.evaluate(() => window.questionAt));
    await oneFile.close();

    const plain = await openTab();
    await plain.goto(plainUrl, { timeout: WaitMs });
    await plain.waitForFunction(() => window.questionAt > 0, { timeout: WaitMs });
    keep(latency.plainLoad, await plain.evaluate(() => window.questionAt));
    await settle(plain);
    await plain.keyboard.press('Enter');
    await plain.waitForFunction(() => window.firstFrameAt > 0, { timeout: WaitMs });
    keep(latency.plainFrame, await plain.evaluate(() => window.firstFrameAt - window.answeredAt));
    await plain.close();
  }
  const show = (what, editor, plain) => console.log(`web: ${what}: ${median(editor).toFixed(1)} ms median, plain page ` +
    `${median(plain).toFixed(1)} ms (${(median(editor) / median(plain)).toFixed(2)}x; ${editor.length} runs: editor ` +
    `${editor.map(t => t.toFixed(1)).join(', ')}; plain ${plain.map(t => t.toFixed(1)).join(', ')})`);
  show('load to the first question (served page)', latency.editorLoad, latency.plainLoad);
  show('load to the first question (one-file page)', latency.oneFileLoad, latency.plainLoad);
  show('load to the program reading the first question (served page)', latency.editorRead, latency.plainLoad);
  show('height answer to first frame', latency.editorFrame, latency.plainFrame);
  if (latencyOnly) {
    await browser.close();
    server.close();
    process.exit(0);
  }

  const page = await browser.newPage();
  // New track in the middle of a drawing asks first: the benchmark says yes.
  page.on('dialog', dialog => dialog.accept());
  await page.setViewport({ width: 1000, height: 900 });
  await page.goto(url, { timeout: WaitMs });
  const state = s => page.waitForFunction(x => document.body.dataset.state === x, { timeout: WaitMs }, s);
  for (const answer of ['BENCH', '40', '480']) {
    await state('question');
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
  await state('display');

  // CPU while the centre-line step waits and nobody does anything.
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  await page.waitForFunction(() => window.velmoraPage.idle, { timeout: WaitMs });
  const busy = async () => (await session.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
  const before = await busy();
  const seconds = 3;
  await new Promise(r => setTimeout(r, seconds * 1000));
  const after = await busy();
  console.log(`web: idle centre-line step: ${((after - before) / seconds * 100).toFixed(2)} % of one core ` +
    `(main thread task time over ${seconds} s)`);

  // The road and the encoding in wasm, and natively in the same run.
  const bench = await browser.newPage();
  await bench.goto(url + 'index.html', { timeout: WaitMs });
  await bench.setContent('<!DOCTYPE html><title>stamp bench</title>');
  await bench.addScriptTag({ content: fs.readFileSync(path.join(webBuild, 'stamp-bench.js'), 'utf8') });
  const wasmLines = await bench.evaluate(() => new Promise(resolve => {
    const lines = [];
    createStampBench({
      print: text => { lines.push(text); if (text.startsWith('wasm row operations on SIMD')) resolve(lines); },
      printErr: text => console.warn(text),
    });
  }));
  for (const line of wasmLines) console.log(`web: ${line}`);
  // Natively (AVX2 where the processor has it).
  const native = spawnSync(path.join(build, 'bench', 'velmora_bench'),
    ['--benchmark_filter=^RoadAndEncode/(ZigZag|RandomClicks|Oval)$', '--benchmark_repetitions=9',
     '--benchmark_report_aggregates_only=true', '--benchmark_format=json'], { encoding: 'utf8', timeout: 120000 });
  try {
    for (const b of JSON.parse(native.stdout).benchmarks.filter(b => b.aggregate_name === 'median'))
      console.log(`native road+encoding ${b.run_name.split('/')[1]}: ${b.real_time.toFixed(1)} ${b.time_unit} (median)`);
  } catch {
    console.log(`native road+encoding: not measured (${native.status}: ${native.stderr})`);
  }
} finally {
  await browser.close();
  server.close();
  clearTimeout(watchdog);
}

// The one-file page as it would travel.
const single = fs.readFileSync(path.join(webBuild, 'velmora-trackedit.html'));
const gzipped = zlib.gzipSync(single, { level: 9 }).length;
console.log(`web: one-file page ${(single.length / 1024).toFixed(1)} KB, ${(gzipped / 1024).toFixed(1)} KB gzipped ` +
  `(aim: at most 60 KB gzipped)`);
