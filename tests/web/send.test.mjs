// "Send to TI-92" in a real browser: Debian's chromium with a stand-in
// navigator.usb, installed before the page loads, that keeps the WebUSB
// rules a real SilverLink meets (requestDevice only in a click and only for
// the filter 0451:E001; open, selectConfiguration, claimInterface in that
// order; OUT on endpoint 2, IN on endpoint 1 and at most 32 bytes; a variant
// that gives one byte at a time, one during whose choice of the cable the
// track is removed from the list) and carries the bulk transfers to the
// stand-in TI-92 (velmora-standin-ti92 --stdio) here in node.  The packets
// must equal the link libraries' transcripts; a refusal, silence and a cable
// pulled out mid-send give their words, the cable is let go every time, and the
// page stays usable.  In firefox-esr, which has no WebUSB, a sentence
// explains instead.
//
//   node send.test.mjs BUILD WEB_BUILD SOURCE
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

import { serve } from './serve.mjs';

const [build, webBuild, source] = process.argv.slice(2);
if (!build || !webBuild || !source) {
  console.error('usage: node send.test.mjs BUILD WEB_BUILD SOURCE');
  process.exit(2);
}
const WaitMs = 20000;
const golden = path.join(source, 'tests', 'golden');
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-send-'));
const watchdog = setTimeout(() => {
  console.error('FAIL: the send tests did not finish in 150 s');
  process.exit(1);
}, 150000);

let failures = 0;
function check(condition, message) {
  if (!condition) {
    failures++;
    console.log(`  FAIL: ${message}`);
  }
  return condition;
}

// ---- The stand-in TI-92, one for each send.
class Calculator {
  constructor(options) {
    this.transcript = path.join(tmp, `transcript-${Calculator.count = (Calculator.count || 0) + 1}`);
    this.process = spawn(path.resolve(build, 'velmora-standin-ti92'),
      ['--stdio', '--transcript', this.transcript, '--limit', '30', ...options], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.pending = [];
    this.exited = new Promise(resolve => this.process.on('exit', resolve));
    this.process.stdout.on('data', chunk => this.pending.push(...chunk));
    this.process.stdin.on('error', () => {});
  }
  write(bytes) { this.process.stdin.write(Buffer.from(bytes)); }
  // Up to `max` bytes, waiting a little for some.
  async read(max) {
    for (let i = 0; i < 10 && this.pending.length === 0; ++i) await new Promise(r => setTimeout(r, 10));
    return this.pending.splice(0, max);
  }
  async transcriptText() {
    this.process.kill('SIGTERM');
    await this.exited;
    return fs.readFileSync(this.transcript, 'latin1');
  }
}

// ---- The stand-in navigator.usb, installed before the page's scripts run.
function installUsb() {
  const log = [];
  const variant = { oneByte: false, unplugAfter: -1, removeWhileChoosing: false };
  window.__usb = { log, variant, violations: [] };
  const violation = (name, message) => {
    window.__usb.violations.push(message);
    throw new DOMException(message, name);
  };
  let sentOut = 0;
  class Device {
    constructor() {
      this.vendorId = 0x0451; this.productId = 0xE001; this.productName = 'TI-GRAPH LINK USB';
      this.opened = false; this.configuration = null; this.claimed = false; this.gone = false;
    }
    check(what) {
      if (this.gone) throw new DOMException('The device was disconnected.', 'NotFoundError');
      if (!this.opened) violation('InvalidStateError', `${what} on a device that is not open`);
    }
    async open() { log.push('open'); if (this.gone) throw new DOMException('gone', 'NotFoundError'); this.opened = true; }
    async close() { log.push('close'); this.opened = false; this.claimed = false; }
    async selectConfiguration(value) {
      log.push('selectConfiguration ' + value);
      this.check('selectConfiguration');
      if (value !== 1) violation('NotFoundError', 'the SilverLink has configuration 1 only');
      this.configuration = { configurationValue: 1 };
    }
    async claimInterface(n) {
      log.push('claimInterface ' + n);
      this.check('claimInterface');
      if (!this.configuration) violation('InvalidStateError', 'claimInterface before selectConfiguration');
      if (n !== 0) violation('NotFoundError', 'the SilverLink has interface 0 only');
      this.claimed = true;
    }
    async releaseInterface(n) {
      log.push('releaseInterface ' + n);
      this.check('releaseInterface');
      this.claimed = false;
    }
    async clearHalt() { this.check('clearHalt'); }
    async transferOut(endpoint, data) {
      this.check('transferOut');
      if (!this.claimed) violation('InvalidStateError', 'transferOut before claimInterface');
      if (endpoint !== 2) violation('IndexSizeError', `transferOut on endpoint ${endpoint}: OUT is endpoint 2`);
      const bytes = Array.from(new Uint8Array(data.buffer ? data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength) : data));
      if (variant.unplugAfter >= 0 && sentOut + bytes.length > variant.unplugAfter) {
        this.gone = true;
        this.opened = false;
        navigator.usb.dispatchEvent(Object.assign(new Event('disconnect'), { device: this }));
        throw new DOMException('A transfer error has occurred.', 'NetworkError');
      }
      sentOut += bytes.length;
      await window.standInWrite(bytes);
      return { status: 'ok', bytesWritten: bytes.length };
    }
    async transferIn(endpoint, length) {
      this.check('transferIn');
      if (!this.claimed) violation('InvalidStateError', 'transferIn before claimInterface');
      if (endpoint !== 1) violation('IndexSizeError', `transferIn on endpoint ${endpoint}: IN is endpoint 1`);
      if (length > 32) violation('DataError', `transferIn of ${length} bytes: the SilverLink gives 32 at most`);
      for (;;) {
        if (this.gone || !this.opened) throw new DOMException('The transfer was cancelled.', 'AbortError');
        const bytes = await window.standInRead(variant.oneByte ? 1 : length);
        if (bytes.length) return { status: 'ok', data: new DataView(new Uint8Array(bytes).buffer) };
      }
    }
  }
  class Usb extends EventTarget {
    async getDevices() { return []; }
    async requestDevice(options) {
      log.push('requestDevice');
      if (!navigator.userActivation.isActive) violation('SecurityError', 'requestDevice without a user gesture');
      const filters = (options && options.filters) || [];
      if (!filters.some(f => f.vendorId === 0x0451 && f.productId === 0xE001)) {
        throw new DOMException('No device selected.', 'NotFoundError');
      }
      sentOut = 0;
      // The person removes the track from the list while the browser asks
      // which cable to use.
      if (variant.removeWhileChoosing) document.querySelector('#tracks li .track-remove').click();
      return new Device();
    }
  }
  Object.defineProperty(Navigator.prototype, 'usb', { configurable: true, get: () => window.__usbInstance });
  window.__usbInstance = new Usb();
}

// ---- One run of the page: the oval of tests/golden/oval.events.
async function drawGoldenOval(page) {
  const waitState = s => page.waitForFunction(v => document.body.dataset.state === v, { timeout: WaitMs }, s);
  const settle = () => page.waitForFunction(() => window.velmoraPage.idle, { timeout: WaitMs, polling: 10 });
  const answers = fs.readFileSync(path.join(golden, 'oval.answers'), 'utf8').split('\n');
  const events = fs.readFileSync(path.join(golden, 'oval.events'), 'utf8').split('\n')
    .filter(l => l && !l.startsWith('#')).map(l => l.split(' '));
  for (const a of answers.slice(0, 3)) {
    await waitState('question');
    await page.keyboard.type(a);
    await page.keyboard.press('Enter');
  }
  await waitState('display');
  await settle();
  for (const [kind, a, b] of events) {
    if (kind === 'key') {
      await page.keyboard.press(a);
    } else {
      const r = await page.evaluate(() => {
        const c = document.getElementById('display').getBoundingClientRect();
        return { left: c.left, top: c.top, width: c.width, height: c.height };
      });
      const kx = r.width / 640, ky = r.height / 480;
      await page.mouse.move(Math.ceil(r.left + Number(a) * kx + (kx - 1) / 2), Math.ceil(r.top + Number(b) * ky + (ky - 1) / 2));
      await settle();
      await page.mouse.down();
      await page.mouse.up();
    }
    await settle();
  }
  for (const a of answers.slice(3, 6)) {
    await waitState('question');
    await page.keyboard.type(a);
    await page.keyboard.press('Enter');
  }
  await waitState('ended');
  await page.waitForSelector('#tracks li .send button', { timeout: WaitMs });
}

// Clicks the button (a real click: a user gesture) and waits for the send to end.
// The entry is held on to: a track removed from the list meanwhile is no
// longer in the page.
async function sendOnce(page, calculator, { calc = '92', oneByte = false, unplugAfter = -1, removeWhileChoosing = false } = {}) {
  page.calculator = calculator;
  await page.evaluate((o, u, r, c) => {
    window.__usb.variant.oneByte = o;
    window.__usb.variant.unplugAfter = u;
    window.__usb.variant.removeWhileChoosing = r;
    window.__usb.log.length = 0;
    const item = window.__sending = document.querySelector('#tracks li');
    delete item.dataset.sent;
    const select = item.querySelector('.send select');
    select.value = c;
    select.dispatchEvent(new Event('change'));
  }, oneByte, unplugAfter, removeWhileChoosing, calc);
  await page.click('#tracks li .send button');
  await page.waitForFunction(() => window.__sending.dataset.sent !== undefined &&
    !window.__sending.querySelector('.send button').disabled, { timeout: WaitMs });
  return page.evaluate(() => ({
    line: window.__sending.querySelector('.send-status').textContent,
    log: window.__usb.log.slice(),
    violations: window.__usb.violations.slice(),
    barHidden: window.__sending.querySelector('.send progress').hidden,
  }));
}

const letGo = log => log.slice(-2).join(',') === 'releaseInterface 0,close';
const order = log => log.slice(0, 4).join(',') === 'requestDevice,open,selectConfiguration 1,claimInterface 0';

const { server, url } = await serve(webBuild);
let browser = null;
try {
  browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, timeout: WaitMs,
    args: ['--no-sandbox', '--disable-gpu'],
  });
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  // Promises rejected with nobody to catch them show as console errors.
  page.on('console', m => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) errors.push(m.text());
  });
  await page.exposeFunction('standInWrite', bytes => page.calculator.write(bytes));
  await page.exposeFunction('standInRead', max => page.calculator.read(max));
  await page.evaluateOnNewDocument(installUsb);
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url, { timeout: WaitMs });
  // Outside a click the browser refuses to choose a device: asked before
  // any input reached the page (puppeteer's own evaluate counts as a gesture).
  const cdp = await page.createCDPSession();
  const asked = await cdp.send('Runtime.evaluate', {
    expression: `navigator.usb.requestDevice({ filters: [{ vendorId: 0x0451, productId: 0xE001 }] })
      .then(() => 'chosen', e => e.name)`, awaitPromise: true, userGesture: false, returnByValue: true,
  });
  await page.evaluate(() => { window.__usb.violations.length = 0; });
  check(asked.result.value === 'SecurityError', `requestDevice outside a click gave ${asked.result.value}`);
  await drawGoldenOval(page);

  const cases = [
    { name: 'sent to a TI-92', calc: [], o: {}, line: 'Sent OVAL.92s to the TI-92.', transcript: 'oval.92.transcript' },
    { name: 'sent to a TI-92 Plus, one byte per IN transfer', calc: ['--plus'], o: { calc: '92p', oneByte: true },
      line: 'Sent OVAL.92s to the TI-92 Plus.', transcript: 'oval.92p.transcript' },
    { name: 'refused', calc: ['--refuse'], o: {}, line: 'OVAL.92s not sent: the calculator refused the variable' },
    { name: 'no answer', calc: ['--silent'], o: {}, line: 'OVAL.92s not sent: the calculator does not answer: is it on, at the home screen' },
    { name: 'unplugged in the data packet', calc: [], o: { unplugAfter: 300 }, line: 'OVAL.92s not sent: the SilverLink was unplugged' },
    { name: 'sent again after all that', calc: [], o: {}, line: 'Sent OVAL.92s to the TI-92.', transcript: 'oval.92.transcript' },
    // The last: it leaves the list empty.
    { name: 'a track removed from the list while the cable is chosen is not sent', calc: [], o: { removeWhileChoosing: true },
      line: 'OVAL.92s not sent: the track is no longer in the list', transcript: null },
  ];
  for (const c of cases) {
    const before = failures;
    const calculator = new Calculator(c.calc);
    const r = await sendOnce(page, calculator, c.o);
    check(r.line.startsWith(c.line), `${c.name}: the page says "${r.line}"`);
    check(r.violations.length === 0, `${c.name}: WebUSB rules broken: ${r.violations.join('; ')}`);
    check(order(r.log), `${c.name}: the cable was not opened in order: ${r.log.join(', ')}`);
    check(letGo(r.log),
      `${c.name}: the cable was not let go at the end: ${r.log.join(', ')}`);
    check(r.barHidden, `${c.name}: the progress bar stays`);
    const transcript = await calculator.transcriptText();
    if (c.transcript) {
      check(transcript === fs.readFileSync(path.join(golden, 'link', c.transcript), 'latin1'),
        `${c.name}: the packets differ from the link libraries' ${c.transcript}:\n${transcript.slice(0, 400)}`);
    } else if (c.transcript === null) {
      check(transcript === '', `${c.name}: packets went to the calculator:\n${transcript.slice(0, 400)}`);
    }
    console.log(`${failures === before ? 'ok  ' : 'FAIL'} chromium: ${c.name}`);
  }
  check(errors.length === 0, `errors in the page: ${errors.join('; ')}`);

  // The one-file page from file:// sends through the program it carries, and
  // a kept track goes while a new run asks its first question.
  {
    const before = failures;
    const single = await browser.newPage();
    const singleErrors = [];
    single.on('pageerror', e => singleErrors.push(e.message));
    single.on('console', m => { if (m.type() === 'error') singleErrors.push(m.text()); });
    await single.exposeFunction('standInWrite', bytes => single.calculator.write(bytes));
    await single.exposeFunction('standInRead', max => single.calculator.read(max));
    await single.evaluateOnNewDocument(installUsb);
    await single.setViewport({ width: 1280, height: 900 });
    await single.goto(pathToFileURL(path.join(webBuild, 'velmora-trackedit.html')).href, { timeout: WaitMs });
    await drawGoldenOval(single);
    await single.click('#new-track');
    await single.waitForFunction(() => document.body.dataset.state === 'question', { timeout: WaitMs });
    const calculator = new Calculator([]);
    const r = await sendOnce(single, calculator);
    check(r.line.startsWith('Sent OVAL.92s to the TI-92.'), `one-file page, during a new run: the page says "${r.line}"`);
    check(await calculator.transcriptText() === fs.readFileSync(path.join(golden, 'link', 'oval.92.transcript'), 'latin1'),
      'one-file page, during a new run: the packets differ from the link libraries\' oval.92.transcript');
    check(await single.evaluate(() => document.body.dataset.state) === 'question',
      'one-file page: the new run did not wait at its question through the send');
    check(singleErrors.length === 0, `errors in the one-file page: ${singleErrors.join('; ')}`);
    console.log(`${failures === before ? 'ok  ' : 'FAIL'} chromium: the one-file page sends a kept track during a new run`);
  }
  await browser.close();
  browser = null;

  // Firefox has no WebUSB: the list says which browsers can send.
  try {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true, timeout: WaitMs });
  } catch (e) {
    console.log(`SKIP firefox: firefox-esr cannot be started through puppeteer here (${e.message.split('\n')[0]})`);
  }
  if (browser) {
    const before = failures;
    const ff = await browser.newPage();
    await ff.goto(url, { timeout: WaitMs });
    await ff.waitForFunction(() => document.body.dataset.state === 'question', { timeout: WaitMs });
    // A track kept in the list from an earlier visit, shown after a reload.
    const oval = Array.from(fs.readFileSync(path.join(golden, 'oval.92s')));
    await ff.evaluate(bytes => new Promise((resolve, reject) => {
      const request = indexedDB.open('velmora-trackedit', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('tracks', { keyPath: 'name' });
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const transaction = request.result.transaction('tracks', 'readwrite');
        transaction.objectStore('tracks').put({ name: 'OVAL.92s', bytes: Uint8Array.from(bytes), savedAt: 1, backup: null });
        transaction.oncomplete = () => { request.result.close(); resolve(); };
        transaction.onerror = () => reject(transaction.error);
      };
    }), oval);
    await ff.reload({ timeout: WaitMs });
    await ff.waitForSelector('#tracks li .track-actions', { timeout: WaitMs });
    await ff.waitForSelector('#send-note', { timeout: WaitMs });
    const shown = await ff.evaluate(() => ({
      note: document.getElementById('send-note').textContent,
      buttons: document.querySelectorAll('#tracks .send').length,
    }));
    check(shown.buttons === 0, 'firefox: a send button without WebUSB');
    check(/Chrome, Edge or Opera/.test(shown.note) && /Firefox and Safari cannot/.test(shown.note),
      `firefox: the note says "${shown.note}"`);
    console.log(`${failures === before ? 'ok  ' : 'FAIL'} firefox: the list explains which browsers can send`);
  }
} finally {
  if (browser) await browser.close().catch(() => {});
  server.close();
  clearTimeout(watchdog);
  fs.rmSync(tmp, { recursive: true, force: true });
}
console.log(failures ? `${failures} failure(s)` : 'all passed');
process.exit(failures ? 1 : 0);
