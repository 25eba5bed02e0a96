// The console's text up to the first question's read, taken from the built
// program itself: node runs the served script and its wasm with a page that
// only keeps what the program writes, and stops when the program first
// reads a line.  The page shows this text while the program is still being
// started (web/page-run.js, Run.showAhead), so that the first question is
// on the screen at once; the program's own bytes then replace it.
//   node first-question.mjs velmora-trackedit.js velmora-trackedit.wasm > first-question.js
import { readFileSync } from 'node:fs';

const [script, wasm] = process.argv.slice(2);
if (!script || !wasm) {
  console.error('usage: node first-question.mjs PROGRAM.js PROGRAM.wasm');
  process.exit(2);
}

const create = new Function(readFileSync(script, 'utf8') + '\nreturn createVelmoraTrackEdit;')();
const written = [];
let finished = false;
function finish(status, why) {
  if (finished) return;
  finished = true;
  clearTimeout(watchdog);
  if (status !== 0) {
    console.error('first-question: ' + why);
    process.exit(status);
  }
  // One string of the UTF-8 text, as the page's terminal takes it back
  // (TextEncoder) to write it.
  const text = new TextDecoder('utf-8', { fatal: true }).decode(Uint8Array.from(written));
  process.stdout.write('  // Written by web/first-question.mjs from the program\'s console up to its first read.\n' +
    '  const FirstQuestionText = ' + JSON.stringify(text) + ';\n');
}
const watchdog = setTimeout(() => finish(1, 'the program did not read a line within 20 s'), 20000);
const page = {
  takeEvents: () => 0,
  takeConsole: () => 0,
  write: bytes => written.push(...bytes),
  showFrame() {}, display() {}, title() {}, actions() {}, awaiting() {}, keysWanted() {},
  reading: reading => { if (reading) finish(0); },
  end: status => finish(1, 'the program ended with status ' + status + ' before it read a line'),
  // The program sleeps at its first read for good: nothing more is needed.
  wait() {},
};
create({
  wasmBinary: readFileSync(wasm),
  page,
  print: text => console.error(text),
  printErr: text => console.error(text),
  onAbort: what => finish(1, 'the program aborted: ' + what),
}).catch(e => finish(1, String(e)));
