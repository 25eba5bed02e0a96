  // ---- The page's pure core: the protocol with the program (batches of
  // records, the console's bytes), the keys as the keyboard queue takes
  // them, and the console pane's text.  No page, no program: it takes and
  // gives plain values, so that node tests it alone (tests/web/
  // page-core.test.mjs); the view below draws from it.  Uses the constants
  // written from the C++ tables.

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
