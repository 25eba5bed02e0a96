// The page's pure core (web/page-core.js) under node's test runner, with the
// constants the C++ tables write: the batches the program takes, the
// console's one line at a time, the keys as the keyboard queue takes them,
// and the console pane's text.
//   PAGE_CONSTANTS=constants.js PAGE_CORE=web/page-core.js node --test page-core.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import test from 'node:test';

const source = fs.readFileSync(process.env.PAGE_CONSTANTS, 'utf8') + fs.readFileSync(process.env.PAGE_CORE, 'utf8');
const core = new Function(source + `
  return { EventPointer, EventButtons, EventCharacter, EventTwoCode, TwoCodeKeys, ControlKeys,
           batchLength, addRecord, consoleLength, isCtrlBreak, printable, queueRecord, characterRecord,
           TerminalText };`)();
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
