// The web page's figures for `make bench` (a benchmark, not a test): in
// Debian's chromium, the time from the height answer's Enter to the first
// frame of the display on the screen, the page's CPU use while the display
// waits with nothing happening, the road and the encoding of the three
// benchmark shapes in wasm (SIMD and scalar) beside the native figures, and
// the size of the one-file page.
//   node bench.mjs BUILD WEB_BUILD
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

import { serve } from './serve.mjs';

const [build, webBuild] = process.argv.slice(2);
if (!build || !webBuild) {
  console.error('usage: node bench.mjs BUILD WEB_BUILD');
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
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  await page.goto(url, { timeout: WaitMs });
  const state = s => page.waitForFunction(x => document.body.dataset.state === x, { timeout: WaitMs }, s);

  // Height answer to first frame, over a few fresh runs in the same tab.
  const firstFrame = [];
  for (let run = 0; run < 7; ++run) {
    if (run) await page.click('#new-track');
    await state('question');
    for (const answer of ['BENCH', '40', '480']) {
      await state('question');
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
    }
    await state('display');
    await page.waitForFunction(() => window.velmoraPage.firstFrameAt > 0, { timeout: WaitMs });
    firstFrame.push(await page.evaluate(() => window.velmoraPage.firstFrameAt - window.velmoraPage.answeredAt));
  }
  console.log(`web: height answer to first frame: ${median(firstFrame).toFixed(1)} ms median ` +
    `(${firstFrame.map(t => t.toFixed(1)).join(', ')})`);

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

  // The road and the encoding in wasm, vector (SIMD) and scalar forms side
  // by side, and natively in the same run.
  const bench = await browser.newPage();
  await bench.goto(url + 'index.html', { timeout: WaitMs });
  await bench.setContent('<!DOCTYPE html><title>stamp bench</title>');
  await bench.addScriptTag({ content: fs.readFileSync(path.join(webBuild, 'stamp-bench.js'), 'utf8') });
  const wasmLines = await bench.evaluate(() => new Promise(resolve => {
    const lines = [];
    createStampBench({
      print: text => { lines.push(text); if (text.startsWith('wasm vector form built')) resolve(lines); },
      printErr: text => console.warn(text),
    });
  }));
  for (const line of wasmLines) console.log(`web: ${line}`);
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
