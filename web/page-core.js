  // ---- The page's pure core: the protocol with the program (batches of
  // records, the console's bytes), the keys as the keyboard queue takes
  // them, the console pane's text, the first question shown ahead of the
  // program, the answer's edits, the display's place, and the texts the
  // page makes of the program's (titles, hints, the closing line, download
  // names).  No page, no program: it takes and gives plain values, so that
  // node tests it alone (tests/web/page-core.test.mjs); the page's parts
  // draw from it.  Uses the constants written from the C++ tables.

  // How many of `events` (records, oldest first) the program takes at a
  // request for at most `capacity`.  A move followed by a button change ends
  // a batch: the program takes the change at its next request, after it has
  // read the new position, so a press that comes with its move (a tap, a
  // quick click) is placed where it happened.
  function batchLength(events, capacity) {
    let n = Math.min(capacity, events.length);
    for (let i = 0; i + 1 < n; ++i) {
      if (events[i][0] === EventPointer && events[i + 1][0] === EventButtons) return i + 1;
    }
    return n;
  }

  // Adds `record` to `events`: moves in a row keep only the newest position.
  function addRecord(events, record) {
    const last = events[events.length - 1];
    if (record[0] === EventPointer && last && last[0] === EventPointer) {
      last[1] = record[1];
      last[2] = record[2];
    } else {
      events.push(Int32Array.from(record));
    }
  }

  // How many of the typed `bytes` the console takes for at most `capacity`:
  // one line at most, so that what is typed ahead of the line a question
  // reads can go to the display's keyboard, in order, if the display opens
  // first.
  function consoleLength(bytes, capacity) {
    const n = Math.min(capacity, bytes.length);
    const lineEnd = bytes.indexOf(0x0A);
    return lineEnd >= 0 && lineEnd + 1 < n ? lineEnd + 1 : n;
  }

  function isCtrlBreak(e) {
    return e.ctrlKey && (e.code === 'Pause' || e.key === 'Pause' || e.key === 'Cancel');
  }

  // One printable character as the key gives it, or null.
  function printable(e) {
    if (e.isComposing || (e.metaKey) || (e.ctrlKey && !e.altKey)) return null;
    const chars = Array.from(e.key);
    if (chars.length !== 1) return null;
    const c = chars[0];
    return c >= ' ' && c !== '\x7f' ? c : null;
  }

  // A character as a record: its UTF-8 bytes, packed low byte first.
  const characterEncoder = new TextEncoder();
  function characterRecord(c) {
    const bytes = characterEncoder.encode(c);
    let packed = 0;
    for (let i = 0; i < bytes.length && i < 4; ++i) packed |= bytes[i] << (8 * i);
    return [EventCharacter, bytes.length, packed, 0];
  }

  // The key as the program's keyboard queue takes it, or null.
  function queueRecord(e) {
    if (e.key in TwoCodeKeys) return [EventTwoCode, TwoCodeKeys[e.key], 0, 0];
    if (e.key in ControlKeys && !e.altKey) return [EventCharacter, 1, ControlKeys[e.key], 0];
    if (e.ctrlKey && !e.altKey && !e.metaKey && /^Key[A-Z]$/.test(e.code)) {
      // Ctrl with a letter is a control character (Ctrl+C is 3, an ordinary key).
      return [EventCharacter, 1, e.code.charCodeAt(3) - 64, 0];
    }
    const c = printable(e);
    if (c === null) return null;
    return characterRecord(c);
  }

  // The console pane's text as a small terminal makes it of the console's
  // bytes: line breaks, a carriage return to the line's start, and "\b"
  // back one column (so "\b \b" rubs out a character).
  class TerminalText {
    constructor() {
      this.lines = [''];  // code points as strings, the last is the cursor's line
      this.column = 0;
      this.decoder = new TextDecoder('utf-8');
    }
    write(bytes) {
      const text = this.decoder.decode(bytes, { stream: true });
      let line = Array.from(this.lines[this.lines.length - 1]);
      for (const c of text) {
        if (c === '\n') {
          this.lines[this.lines.length - 1] = line.join('');
          this.lines.push('');
          line = [];
          this.column = 0;
        } else if (c === '\r') {
          this.column = 0;
        } else if (c === '\b') {
          if (this.column > 0) this.column--;
        } else {
          while (line.length < this.column) line.push(' ');
          line[this.column++] = c;
        }
      }
      this.lines[this.lines.length - 1] = line.join('');
    }
    text() {
      return this.lines.join('\n');
    }
  }

  // What the page shows of a run (its body's data-state): 'loading' until
  // there is a program or a question, then 'question' while one waits (or
  // is shown ahead of the program), 'display' while the display is open,
  // 'running' in between, 'ended'.
  function pageState(run) {
    if (!run) return 'loading';
    if (run.ended) return 'ended';
    if (run.displayOpen) return 'display';
    if (run.isReading || run.isAwaiting || run.early) return 'question';
    return run.module ? 'running' : 'loading';
  }

  // The display's place for a place of `width` x `height` CSS pixels: the
  // largest whole factor that fits, so that every display pixel is a square
  // of whole page pixels; where even factor 1 does not fit (a phone), the
  // picture takes the width or height it has (scale 0: the browser keeps its
  // pixels crisp, pixelated), however small the page no less than a usable
  // size.  The window's rule (PlaceFrame in hosts/Frame.h) differs on
  // purpose: it counts device pixels and shrinks to any size; the browser
  // test checks this rule at each of its viewports.
  const MinimumWidth = 160;
  function canvasSize(width, height) {
    const scale = Math.floor(Math.min(width / DisplayWidth, height / DisplayHeight));
    if (scale >= 1) return { scale, width: DisplayWidth * scale, height: DisplayHeight * scale };
    const w = Math.max(MinimumWidth, Math.min(width, height * DisplayWidth / DisplayHeight));
    return { scale: 0, width: w, height: w * DisplayHeight / DisplayWidth };
  }

  // The first question shown before the program has started: `text` as the
  // console will write it.  The program's own bytes are then matched against
  // it, so that they are not shown twice (past); where the two differ, or
  // the program reads or ends before it has written it all, the program's
  // own text replaces what was shown (`written`, the part it did write).
  class AheadText {
    constructor(text) {
      this.bytes = characterEncoder.encode(text);
      this.at = 0;  // how many of them the program has written
    }
    // The program's `bytes` past those shown: while it is not done, any
    // left means the two differ.
    past(bytes) {
      let at = 0;
      while (at < bytes.length && this.at < this.bytes.length && bytes[at] === this.bytes[this.at]) {
        at++;
        this.at++;
      }
      return bytes.subarray(at);
    }
    get done() {
      return this.at === this.bytes.length;
    }
    get written() {
      return this.bytes.subarray(0, this.at);
    }
  }

  // The answer field's text as the console stores it: characters from the
  // blank on, at most 126.
  function answerChars(value) {
    return Array.from(value).filter(c => c >= ' ' && c !== '\x7f').slice(0, 126);
  }

  // The bytes that turn the console's line, `sent` (characters), into the
  // field's `now`: rub-outs back to where they part, then the new characters.
  function answerEdit(sent, now) {
    let same = 0;
    while (same < now.length && same < sent.length && now[same] === sent[same]) same++;
    const bytes = [];
    for (let i = same; i < sent.length; ++i) bytes.push(0x08);
    for (const c of now.slice(same)) bytes.push(...characterEncoder.encode(c));
    return bytes;
  }

  // A step's title as the page shows it: its buttons do what the right and
  // middle clicks do.
  const ClickButtons = [['right click', 'right click or Undo'], ['middle click', 'middle click or Keep markers']];
  function pageTitle(text) {
    for (const [click, also] of ClickButtons) text = text.replace(click, also);
    return text;
  }

  // The hint under the question whose prompt ends `line` (the prompts are
  // the program's, written from its tables), with the keyboard a touch
  // screen brings up for it, or null.  The angle may be negative, which a
  // phone's number pad may not offer.
  const QuestionHints = {
    Name: 'The track\'s name, up to 8 characters (more are cut); the file is named after it. For example OVAL.',
    Width: 'A number from 15 to 40. A word is 16 pixels: 15 is 240 pixels, 40 the full 640. For example 30.',
    Height: 'A number from 118 to 480: the display is 480 pixels high. For example 240.',
    Laps: 'How many laps a race has. For example 3.',
    Angle: 'The direction at the start, in degrees, stored as typed. For example 90 or -45.',
    Comment: "What the calculator's VAR-LINK screen shows for the track; it may be empty.",
  };
  const NumberQuestions = ['Width', 'Height', 'Laps'];
  function questionFor(line) {
    const name = Object.keys(Prompts).find(n => line.startsWith(Prompts[n]));
    return name ? { hint: QuestionHints[name], keyboard: NumberQuestions.includes(name) ? 'numeric' : 'text' } : null;
  }

  // ---- The name a file is downloaded under.  Browsers drop leading dots,
  // refuse names of dots alone and replace characters some systems forbid,
  // so that ".92s", "..92s" and "...92s" would all arrive as "92s": such a
  // name is given here in the form that arrives, and an empty name is
  // called "unnamed".
  function downloadName(fileName) {
    const extension = fileName.endsWith('.92s') ? '.92s' : '';
    let stem = fileName.slice(0, fileName.length - extension.length);
    stem = stem.replace(/[\x00-\x1f\x7f<>:"/\\|?*]/g, '_');
    stem = stem.replace(/^[. ]+/, m => '_'.repeat(m.length)).replace(/[. ]+$/, m => '_'.repeat(m.length));
    return (stem || 'unnamed') + extension;
  }

  // Where the page puts a track it opens, apart from the run's folder.
  const OpenedFolder = '/opened';

  // The program's closing line names its working folder, which exists only
  // inside the page: the user's copy is the download, so the line names
  // that (and the list's backup, when `listed` says a track of the name was
  // kept).  Other lines stay as they are.
  function closingLine(text, listed) {
    const prefix = 'wrote ' + RunFolder + '/';
    const parts = text.startsWith(prefix) ? /^(.*\.92s), (\d+ bytes)(.*)$/s.exec(text.slice(prefix.length)) : null;
    if (!parts) return text;
    const [, name, size, rest] = parts;
    const as = downloadName(name);
    return 'wrote ' + name + ' to your downloads' + (as !== name ? ' as ' + as : '') + ', ' + size +
      (listed(name) ? ', replaced the earlier file (kept as ' + name + '~ in the list)' : '') +
      rest.replace(', opened ' + OpenedFolder + '/', ', opened ');
  }

  // The warnings of an inspector's report, one a line.
  function reportWarnings(report) {
    return report.split('\n').filter(l => l.startsWith('  warning: ')).map(l => l.slice(2)).join('\n');
  }
