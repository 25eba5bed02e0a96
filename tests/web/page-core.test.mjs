// The page's pure core (web/page-core.js) under node's test runner, with the
// constants the C++ tables write: the batches the program takes, the
// console's one line at a time, the keys as the keyboard queue takes them,
// the console pane's text, and what the page makes of the program's texts
// and of the user's.
//   PAGE_CONSTANTS=constants.js PAGE_CORE=web/page-core.js node --test page-core.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import test from 'node:test';

const source = fs.readFileSync(process.env.PAGE_CONSTANTS, 'utf8') + fs.readFileSync(process.env.PAGE_CORE, 'utf8');
const core = new Function(source + `
  return { EventPointer, EventButtons, EventCharacter, EventTwoCode, TwoCodeKeys, ControlKeys, DisplayWidth, DisplayHeight,
           RunFolder, Prompts, batchLength, addRecord, consoleLength, isCtrlBreak, printable, queueRecord, characterRecord,
           TerminalText, canvasSize, AheadText, answerChars, answerEdit, pageTitle, questionFor, closingLine,
           reportWarnings, pageState };`)();
const { EventPointer: P, EventButtons: B, EventCharacter: C, EventTwoCode: T } = core;

test('a move followed by a button change ends a batch', () => {
  const cases = [
    { events: [], capacity: 8, taken: 0 },
    { events: [[P], [P]], capacity: 8, taken: 2 },
    { events: [[P], [B]], capacity: 8, taken: 1 },         // the press waits for the next request
    { events: [[B], [P], [B]], capacity: 8, taken: 2 },
    { events: [[C], [B], [C]], capacity: 8, taken: 3 },    // a change without a move before it
    { events: [[P], [C], [P], [B]], capacity: 8, taken: 3 },
    { events: [[C], [C], [C]], capacity: 2, taken: 2 },    // the capacity bounds it
    { events: [[C], [P], [B]], capacity: 2, taken: 2 },    // the move is the batch's last record
  ];
  for (const c of cases) assert.equal(core.batchLength(c.events, c.capacity), c.taken, JSON.stringify(c));
});

test('moves in a row keep only the newest position; other records stay in order', () => {
  const events = [];
  core.addRecord(events, [P, 1, 2, 0]);
  core.addRecord(events, [P, 3, 4, 0]);
  core.addRecord(events, [B, 1, 0, 0]);
  core.addRecord(events, [P, 5, 6, 0]);
  core.addRecord(events, [C, 1, 65, 0]);
  core.addRecord(events, [P, 7, 8, 0]);
  assert.deepEqual(events.map(e => Array.from(e)),
    [[P, 3, 4, 0], [B, 1, 0, 0], [P, 5, 6, 0], [C, 1, 65, 0], [P, 7, 8, 0]]);
  assert.ok(events.every(e => e instanceof Int32Array));
});

test('the console takes one line at most', () => {
  const bytes = s => Array.from(new TextEncoder().encode(s));
  const cases = [
    { typed: '', capacity: 16, taken: 0 },
    { typed: 'abc', capacity: 16, taken: 3 },
    { typed: 'abc\ndef', capacity: 16, taken: 4 },
    { typed: 'abc\n', capacity: 16, taken: 4 },
    { typed: '\n\n', capacity: 16, taken: 1 },
    { typed: 'abcdef\n', capacity: 4, taken: 4 },
  ];
  for (const c of cases) assert.equal(core.consoleLength(bytes(c.typed), c.capacity), c.taken, JSON.stringify(c));
});

test('keys become the records of the keyboard queue', () => {
  const key = (k, more = {}) => ({ key: k, code: '', ctrlKey: false, altKey: false, metaKey: false, isComposing: false, ...more });
  assert.deepEqual(core.queueRecord(key('F1')), [T, core.TwoCodeKeys.F1, 0, 0]);
  assert.deepEqual(core.queueRecord(key('ArrowLeft')), [T, core.TwoCodeKeys.ArrowLeft, 0, 0]);
  assert.deepEqual(core.queueRecord(key('Enter')), [C, 1, 13, 0]);
  assert.deepEqual(core.queueRecord(key('Escape')), [C, 1, core.ControlKeys.Escape, 0]);
  assert.equal(core.queueRecord(key('Enter', { altKey: true })), null);
  assert.deepEqual(core.queueRecord(key('c', { code: 'KeyC', ctrlKey: true })), [C, 1, 3, 0]);
  assert.deepEqual(core.queueRecord(key('a')), [C, 1, 0x61, 0]);
  assert.deepEqual(core.queueRecord(key('é')), [C, 2, 0xA9C3, 0]);
  assert.deepEqual(core.queueRecord(key('😀')), [C, 4, 0x80989FF0 | 0, 0]);
  assert.equal(core.queueRecord(key('Shift')), null);
  assert.equal(core.queueRecord(key('a', { metaKey: true })), null);
  assert.equal(core.queueRecord(key('a', { isComposing: true })), null);
  assert.equal(core.printable(key('\x7f')), null);
  assert.equal(core.printable(key('@', { ctrlKey: true, altKey: true })), '@');  // AltGr
  assert.ok(core.isCtrlBreak(key('Pause', { code: 'Pause', ctrlKey: true })));
  assert.ok(core.isCtrlBreak(key('Cancel', { ctrlKey: true })));
  assert.ok(!core.isCtrlBreak(key('Pause', { code: 'Pause' })));
});

test('the console pane keeps the text a terminal shows', () => {
  const bytes = s => new TextEncoder().encode(s);
  const cases = [
    { written: ['Name : OVA', '\b \b', 'L\n'], text: 'Name : OVL\n', column: 0 },
    { written: ['abc\rX'], text: 'Xbc', column: 1 },
    { written: ['\b\bab'], text: 'ab', column: 2 },          // back at column 0 stays there
    { written: ['caf', 'é!'], text: 'café!', column: 5 },
    { written: ['x\n\ny'], text: 'x\n\ny', column: 1 },
  ];
  for (const c of cases) {
    const t = new core.TerminalText();
    for (const w of c.written) t.write(bytes(w));
    assert.equal(t.text(), c.text, JSON.stringify(c.written));
    assert.equal(t.column, c.column, JSON.stringify(c.written));
  }
  // A character cut between two writes comes out whole.
  const t = new core.TerminalText();
  const e = bytes('é');
  t.write(e.subarray(0, 1));
  t.write(e.subarray(1));
  assert.equal(t.text(), 'é');
});

test('the display takes the largest whole factor that fits, else shrinks keeping its shape', () => {
  const W = core.DisplayWidth, H = core.DisplayHeight;
  const cases = [
    { place: [W, H], size: { scale: 1, width: W, height: H } },
    { place: [2 * W + 1, 3 * H], size: { scale: 2, width: 2 * W, height: 2 * H } },
    { place: [3 * W, 2 * H - 1], size: { scale: 1, width: W, height: H } },
    { place: [W / 2, H], size: { scale: 0, width: W / 2, height: H / 2 } },       // a phone: the width it has
    { place: [W, H / 4], size: { scale: 0, width: W / 4, height: H / 4 } },       // or the height
    { place: [40, 30], size: { scale: 0, width: 160, height: 160 * H / W } },     // never below a usable size
  ];
  for (const c of cases) assert.deepEqual(core.canvasSize(...c.place), c.size, JSON.stringify(c.place));
});

test('the first question shown ahead is not shown twice; where the program differs its text replaces it', () => {
  const bytes = s => new TextEncoder().encode(s);
  const text = s => new TextDecoder().decode(s);
  const cases = [
    { writes: ['Name : '], past: [''], done: true },
    { writes: ['Na', 'me : '], past: ['', ''], done: true },
    { writes: ['Name : ', 'more'], past: ['', 'more'], done: true },
    { writes: ['Name : more'], past: ['more'], done: true },
    { writes: ['Nope'], past: ['ope'], done: false, written: 'N' },   // they differ after "N"
    { writes: ['Na'], past: [''], done: false, written: 'Na' },       // the program read early
  ];
  for (const c of cases) {
    const ahead = new core.AheadText('Name : ');
    assert.deepEqual(c.writes.map(w => text(ahead.past(bytes(w)))), c.past, JSON.stringify(c.writes));
    assert.equal(ahead.done, c.done, JSON.stringify(c.writes));
    if (c.written !== undefined) assert.equal(text(ahead.written), c.written, JSON.stringify(c.writes));
  }
});

test('the answer field reaches the console as rub-outs and characters', () => {
  const cases = [
    { sent: '', now: 'OVAL', bytes: [0x4F, 0x56, 0x41, 0x4C] },
    { sent: 'OVAL', now: 'OVAL', bytes: [] },
    { sent: 'OVAL', now: 'OV', bytes: [8, 8] },
    { sent: 'OVAL', now: 'OVEN', bytes: [8, 8, 0x45, 0x4E] },
    { sent: 'ab', now: 'aé', bytes: [8, 0xC3, 0xA9] },
  ];
  for (const c of cases) assert.deepEqual(core.answerEdit(Array.from(c.sent), Array.from(c.now)), c.bytes, JSON.stringify(c));
  // What the console stores: characters from the blank on, at most 126.
  assert.deepEqual(core.answerChars('a\tb\x7fc d'), ['a', 'b', 'c', ' ', 'd']);
  assert.equal(core.answerChars('x'.repeat(200)).length, 126);
});

test('the page names its own buttons in a step\'s title', () => {
  const cases = [
    ['Velmora track editor - OVAL - click the centre line, right click takes back the last point, any key ends it',
      'Velmora track editor - OVAL - click the centre line, right click or Undo takes back the last point, any key ends it'],
    ['a, middle click keeps the old markers and start', 'a, middle click or Keep markers keeps the old markers and start'],
    ['Velmora track editor - OVAL', 'Velmora track editor - OVAL'],
  ];
  for (const [title, shown] of cases) assert.equal(core.pageTitle(title), shown);
});

test('each question the console asks has its hint, found by its prompt', () => {
  for (const prompt of Object.values(core.Prompts)) {
    const question = core.questionFor(prompt + '[3] ');
    assert.ok(question && question.hint && question.keyboard, prompt);
  }
  // A number pad for the counts; the angle may be negative, which a number pad may not offer.
  const keyboards = Object.fromEntries(Object.entries(core.Prompts).map(([n, p]) => [n, core.questionFor(p).keyboard]));
  assert.deepEqual(keyboards, { Name: 'text', Width: 'numeric', Height: 'numeric', Laps: 'numeric', Angle: 'text', Comment: 'text' });
  assert.equal(core.questionFor('Name of'), null);
  assert.equal(core.questionFor(''), null);
});

test('the closing line names the download, not the run folder', () => {
  const none = () => false, kept = () => true;
  const cases = [
    { line: `wrote ${core.RunFolder}/OVAL.92s, 2339 bytes`, listed: none, shown: 'wrote OVAL.92s to your downloads, 2339 bytes' },
    { line: `wrote ${core.RunFolder}/.92s, 10 bytes`, listed: none, shown: 'wrote .92s to your downloads as unnamed.92s, 10 bytes' },
    { line: `wrote ${core.RunFolder}/OVAL.92s, 2339 bytes`, listed: kept,
      shown: 'wrote OVAL.92s to your downloads, 2339 bytes, replaced the earlier file (kept as OVAL.92s~ in the list)' },
    { line: `wrote ${core.RunFolder}/OVAL.92s, 9 bytes, opened /opened/OLD.92s`, listed: none,
      shown: 'wrote OVAL.92s to your downloads, 9 bytes, opened OLD.92s' },
    { line: 'warning: the start is off the road', listed: kept, shown: 'warning: the start is off the road' },
  ];
  for (const c of cases) assert.equal(core.closingLine(c.line, c.listed), c.shown);
});

test('an inspector report gives its warnings, one a line', () => {
  assert.equal(core.reportWarnings('OVAL.92s\n  warning: one\n  size: 3\n  warning: two\n'), 'warning: one\nwarning: two');
  assert.equal(core.reportWarnings('OVAL.92s\n'), '');
});

test('the page\'s state follows the run: ended, then the display, then a question, then a program', () => {
  const run = more => ({ ended: false, displayOpen: false, isReading: false, isAwaiting: false, early: false, module: null, ...more });
  const cases = [
    [null, 'loading'],
    [run(), 'loading'],
    [run({ early: true }), 'question'],                                  // shown ahead of the program
    [run({ module: {} }), 'running'],
    [run({ module: {}, isReading: true }), 'question'],
    [run({ module: {}, isAwaiting: true }), 'question'],
    [run({ module: {}, isReading: true, displayOpen: true }), 'display'],
    [run({ module: {}, displayOpen: true, ended: true }), 'ended'],
  ];
  for (const [r, state] of cases) assert.equal(core.pageState(r), state, JSON.stringify(r));
});
