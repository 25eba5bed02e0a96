// The page around the editor: it shows the picture the program hands over,
// keeps the console pane, and gathers what the user does for the program to
// take at its next request (hosts/WebHost.cpp).  One keyboard serves
// both: while a question waits, keys edit the answer; while the display is
// open, they go to the program's keyboard queue.
(function () {
  'use strict';

  const DisplayWidth = 640;
  const DisplayHeight = 480;
  // Records handed to the program: kind and three values (see WebHost.cpp).
  const EventPointer = 1, EventButtons = 2, EventCharacter = 3, EventTwoCode = 4, EventBreak = 5, EventClose = 6;

  const titleLine = document.getElementById('title');
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('display');
  const consolePane = document.getElementById('console');
  const consoleText = document.getElementById('console-text');
  const statusLine = document.getElementById('status');
  const tracksLabel = document.getElementById('tracks-label');
  const trackList = document.getElementById('tracks');
  const keySink = document.getElementById('keys');
  const newButton = document.getElementById('new-track');
  const stopButton = document.getElementById('stop');
  const undoButton = document.getElementById('undo');
  const keepButton = document.getElementById('keep-markers');
  const openButton = document.getElementById('open-track');
  const openFile = document.getElementById('open-file');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(DisplayWidth, DisplayHeight);
  const encoder = new TextEncoder();

  // The second codes of the two-code keys (PC scan codes), by DOM key name.
  const TwoCodeKeys = {
    F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
    F11: 0x85, F12: 0x86, ArrowLeft: 0x4B, ArrowRight: 0x4D, ArrowUp: 0x48, ArrowDown: 0x50,
    Home: 0x47, End: 0x4F, PageUp: 0x49, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
  };
  const ControlKeys = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

  // ---- The display's place: the largest whole factor that fits, in device
  // pixels, so that every display pixel is a crisp square.
  function placeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = screen.clientWidth * ratio;
    const height = screen.clientHeight * ratio;
    let scale = Math.floor(Math.min(width / DisplayWidth, height / DisplayHeight));
    let w, h;
    if (scale >= 1) {
      w = DisplayWidth * scale;
      h = DisplayHeight * scale;
    } else {  // a page smaller than the picture: shrink, keeping the shape
      scale = 0;
      w = Math.min(width, height * DisplayWidth / DisplayHeight);
      h = w * DisplayHeight / DisplayWidth;
    }
    canvas.style.width = (w / ratio) + 'px';
    canvas.style.height = (h / ratio) + 'px';
    canvas.dataset.scale = String(scale);
  }
  new ResizeObserver(placeCanvas).observe(screen);
  window.addEventListener('resize', placeCanvas);
  placeCanvas();

  // Page pixels to display pixels, at any scale and pixel density; outside
  // the picture the values run beyond 0..639, 0..479, and the driver confines.
  function displayPoint(event) {
    const r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return null;
    return [Math.floor((event.clientX - r.left) * DisplayWidth / r.width),
            Math.floor((event.clientY - r.top) * DisplayHeight / r.height)];
  }

  function clearCanvas() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, DisplayWidth, DisplayHeight);
  }

  // ---- The console pane: a small terminal that takes text as the console
  // writes it (line breaks, and "\b \b" to rub out a character).
  const Terminal = {
    lines: [''],  // code points as strings, the last is the cursor's line
    column: 0,
    decoder: new TextDecoder('utf-8'),
    clear() {
      this.lines = [''];
      this.column = 0;
      this.decoder = new TextDecoder('utf-8');
      this.render();
    },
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
      this.scheduleRender();
    },
    text() {
      return this.lines.join('\n');
    },
    pending: false,
    scheduleRender() {
      if (this.pending) return;
      this.pending = true;
      requestAnimationFrame(() => {
        this.pending = false;
        this.render();
      });
    },
    render() {
      const last = Array.from(this.lines[this.lines.length - 1]);
      const before = this.lines.slice(0, -1).map(l => l + '\n').join('') + last.slice(0, this.column).join('');
      const under = this.column < last.length ? last[this.column] : ' ';
      const after = last.slice(this.column + 1).join('');
      const cursor = document.createElement('span');
      cursor.className = 'cursor';
      cursor.textContent = under;
      consoleText.replaceChildren(document.createTextNode(before), cursor, document.createTextNode(after));
      consolePane.scrollTop = consolePane.scrollHeight;
    },
  };

  // ---- Tracks made in this tab.
  const tracks = [];

  function offerTrack(name, bytes) {
    const blob = new Blob([bytes], { type: 'application/octet-stream' });
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = name + ' (' + bytes.length + ' bytes)';
    const item = document.createElement('li');
    item.append(link);
    trackList.append(item);
    tracksLabel.hidden = false;
    tracks.push({ name, bytes, url });
    link.click();  // offer the download at once; the list keeps it
  }

  // ---- One run of the program: the object the program's host talks to.
  class Run {
    constructor() {
      this.events = [];        // records for the program, in order
      this.consoleBytes = [];  // bytes typed at questions, not yet taken
      this.displayOpen = false;
      this.isReading = false;   // a line read is on (the console says so)
      this.isAwaiting = false;  // the program waits for bytes typed here
      this.ended = false;
      this.status = null;
      this.waiter = null;      // the program's wake-up while it sleeps
      this.timer = 0;
      this.titleAtOpen = '';
      this.folder = null;      // the working folder's names at the end
      this.firstFrameAt = 0;   // when the display's first frame was on the screen
      this.answeredAt = 0;     // when Enter was last typed at a question
      this.module = null;
    }

    // The program's requests.
    // A move followed by a button change ends a batch: the program takes
    // the change at its next request, after it has read the new position,
    // so a press that comes with its move (a tap, a quick click) is placed
    // where it happened.
    takeEvents(heap32, at, capacity) {
      let n = Math.min(capacity, this.events.length);
      for (let i = 0; i + 1 < n; ++i) {
        if (this.events[i][0] === EventPointer && this.events[i + 1][0] === EventButtons) {
          n = i + 1;
          break;
        }
      }
      for (let i = 0; i < n; ++i) heap32.set(this.events[i], at + 4 * i);
      this.events.splice(0, n);
      return n;
    }
    takeConsole(heapU8, at, capacity) {
      const n = Math.min(capacity, this.consoleBytes.length);
      for (let i = 0; i < n; ++i) heapU8[at + i] = this.consoleBytes[i];
      this.consoleBytes.splice(0, n);
      return n;
    }
    write(bytes) {
      if (this === current) Terminal.write(bytes);
    }
    showFrame(rgba) {
      if (this !== current) return;
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
      if (!this.firstFrameAt) {
        // The time the frame reaches the screen: the next animation frame.
        requestAnimationFrame(() => {
          this.firstFrameAt = performance.now();
        });
      }
    }
    display(open) {
      this.displayOpen = open;
      if (this !== current) return;
      document.body.classList.toggle('display-open', open);
      // Once the display has closed, its steps' titles no longer apply: the
      // title goes back to the one in force when it opened.
      if (open) this.titleAtOpen = titleLine.textContent;
      else if (this.titleAtOpen) this.title(this.titleAtOpen);
      if (!open) clearCanvas();
      updateState();
    }
    title(text) {
      if (this !== current) return;
      // The page's buttons do what the right and middle clicks do.
      text = text.replace('right click', 'right click or Undo').replace('middle click', 'middle click or Keep markers');
      titleLine.textContent = text;
      document.title = text;
    }
    // What Undo and Keep markers can do now (DisplayActionUndo 1, DisplayActionKeep 2).
    actions(actions) {
      this.offered = actions;
      if (this !== current) return;
      undoButton.disabled = !(actions & 1);
      keepButton.disabled = !(actions & 2);
    }
    reading(reading) {
      this.isReading = reading;
      if (this === current) updateState();
    }
    awaiting(waiting) {
      this.isAwaiting = waiting;
      if (this === current) updateState();
    }
    end(status) {
      this.ended = true;
      this.status = status;
      this.folder = this.folderNames();
      this.displayOpen = false;
      if (this !== current) return;
      document.body.classList.remove('display-open');
      clearCanvas();
      stopButton.disabled = true;
      undoButton.disabled = keepButton.disabled = true;
      if (status === 2 && this.opened && !this.asked) {
        statusLine.textContent = this.opened.name + ' cannot be opened: it is not a sound track (see the message above).';
      } else if (status === 0) {
        const made = this.madeTrack();
        if (made) {
          offerTrack(made.name, made.bytes);
          statusLine.textContent = made.name + ' is written (' + made.bytes.length + ' bytes).';
        } else {
          statusLine.textContent = 'The run ended, but no track file was found.';
        }
      } else {
        statusLine.textContent = 'The run ended with status ' + status + '; no track file.';
      }
      updateState();
    }
    // What the run's working folder holds (its files live in the page's memory).
    folderNames() {
      const FS = this.module && this.module.FS;
      return FS ? FS.readdir(FS.cwd()).filter(n => n !== '.' && n !== '..') : [];
    }
    // The track file the run wrote in its working folder.
    madeTrack() {
      const FS = this.module && this.module.FS;
      if (!FS) return null;
      const folder = FS.cwd();
      for (const name of FS.readdir(folder)) {
        if (!name.endsWith('.92s')) continue;
        const path = (folder === '/' ? '' : folder) + '/' + name;
        if (!FS.isFile(FS.stat(path).mode)) continue;
        return { name, bytes: FS.readFile(path) };
      }
      return null;
    }
    wait(ms, wakeUp) {
      const wake = () => {
        clearTimeout(this.timer);
        this.waiter = null;
        if (this !== current || this.ended) return;  // an abandoned run sleeps for good
        try {
          wakeUp();
        } catch (e) {
          this.failed(e);
        }
      };
      if (ms <= 0 || this.events.length || this.consoleBytes.length) {
        this.timer = setTimeout(wake, 0);
        return;
      }
      this.waiter = wake;
      this.timer = setTimeout(wake, ms);
    }
    // Sleeping until something happens, with everything handed over taken.
    get idle() {
      return this.waiter !== null && !this.events.length && !this.consoleBytes.length;
    }

    // The page's side.
    post(record) {
      if (this.ended) return;
      const last = this.events[this.events.length - 1];
      if (record[0] === EventPointer && last && last[0] === EventPointer) {
        last[1] = record[1];  // moves in a row: only the newest position counts
        last[2] = record[2];
      } else {
        this.events.push(Int32Array.from(record));
      }
      this.wakeSoon();
    }
    type(bytes) {
      if (this.ended) return;
      for (const b of bytes) this.consoleBytes.push(b);
      this.wakeSoon();
    }
    wakeSoon() {
      const waiter = this.waiter;
      if (!waiter) return;
      this.waiter = null;
      clearTimeout(this.timer);
      this.timer = setTimeout(waiter, 0);
    }
    // The end of a run throws ExitStatus out of the program; anything else
    // is a fault worth showing.
    failed(e) {
      if (e && (e.name === 'ExitStatus' || e === 'unwind')) return;
      console.error(e);
      if (!this.ended) {
        Terminal.write(encoder.encode('\n' + String(e) + '\n'));
        this.end(-1);
      }
    }
  }

  let current = null;
  let runCount = 0;

  function updateState() {
    const run = current;
    let state = 'loading';
    if (run && run.ended) state = 'ended';
    else if (run && run.displayOpen) state = 'display';
    else if (run && (run.isReading || run.isAwaiting)) state = 'question';
    else if (run && run.module) state = 'running';
    document.body.dataset.state = state;
    document.body.classList.toggle('reading', state === 'question');
    if (state === 'question' && run) run.asked = true;
    if (state === 'display' || state === 'question') statusLine.textContent =
      state === 'display' ? 'Keys go to the display; the pointer is the mouse.' :
      run.opened ? 'Type your answer and press Enter; an empty answer keeps the old value shown in [brackets].' :
      'Type your answer and press Enter.';
  }

  // A run that starts from an opened track: `opened` is its name and bytes.
  function start(opened = null) {
    if (current && !current.ended) current.ended = true;  // abandoned: it never wakes again
    const run = new Run();
    current = run;
    runCount++;
    Terminal.clear();
    clearCanvas();
    document.body.classList.remove('display-open');
    titleLine.textContent = document.title = 'Velmora track editor';
    statusLine.textContent = 'Loading…';
    stopButton.disabled = false;
    undoButton.disabled = keepButton.disabled = true;
    keepButton.hidden = !opened;
    run.opened = opened;
    updateState();
    // The opened file goes into a folder of its own, apart from the folder
    // the new track is written to.
    const openedPath = opened ? '/opened/' + opened.name.replace(/\//g, '_') : null;
    const options = {
      arguments: opened ? ['--open', openedPath] : [],
      preRun: opened ? [() => {
        options.FS.mkdir('/opened');
        options.FS.writeFile(openedPath, opened.bytes);
      }] : [],
      page: run,
      print: text => console.log(text),
      // What the program says on standard error (where the file went, and
      // what would make the track unraceable) belongs in the pane too.
      printErr: text => {
        if (run === current) Terminal.write(encoder.encode(text + '\n'));
      },
      onAbort: what => run.failed(new Error('the program aborted: ' + what)),
    };
    // A fresh instance for every run: the program's state is one run's.
    createVelmoraTrackEdit(options).then(module => {
      run.module = module;
      if (run === current) updateState();
    }, e => run.failed(e));
  }

  // ---- Keys.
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

  function characterRecord(c) {
    const bytes = encoder.encode(c);
    let packed = 0;
    for (let i = 0; i < bytes.length && i < 4; ++i) packed |= bytes[i] << (8 * i);
    return [EventCharacter, bytes.length, packed, 0];
  }

  // The bytes a key gives at a question, or null: text as UTF-8, Enter,
  // Backspace, Esc; cursor keys give nothing.
  function consoleBytes(e) {
    if (e.key === 'Enter') return [0x0A];
    if (e.key === 'Backspace') return [0x08];
    if (e.key === 'Escape') return [0x1B];
    const c = printable(e);
    return c === null ? null : Array.from(encoder.encode(c));
  }

  document.addEventListener('keydown', e => {
    const run = current;
    if (!run || run.ended || !run.module) return;
    if (e.target instanceof HTMLButtonElement && !run.displayOpen) return;  // the button's own keys
    if (isCtrlBreak(e)) {
      e.preventDefault();
      run.post([EventBreak, 0, 0, 0]);
      return;
    }
    if (run.displayOpen) {
      const record = queueRecord(e);
      if (!record) return;
      e.preventDefault();
      run.post(record);
      return;
    }
    const bytes = consoleBytes(e);
    if (!bytes) return;
    e.preventDefault();
    if (e.key === 'Enter') run.answeredAt = performance.now();
    run.type(bytes);
  });

  // Text typed as it is: at a question as the answer's bytes, on the display
  // as keys.
  function typeText(text) {
    const run = current;
    if (!run || run.ended || !run.module) return;
    for (const c of text.replace(/\r\n?/g, '\n')) {
      if (run.displayOpen) run.post(c === '\n' ? [EventCharacter, 1, 13, 0] : characterRecord(c));
      else if (c === '\n' || c >= ' ') run.type(Array.from(encoder.encode(c)));
    }
  }

  // Characters that come without a key of their own (a virtual keyboard, an
  // input method, a character the keyboard layout composes) arrive as text
  // in the focused sink; keys handled above never reach it.
  function takeSink() {
    const text = keySink.value;
    keySink.value = '';
    if (text) typeText(text);
  }
  keySink.addEventListener('input', e => {
    if (!e.isComposing) takeSink();
  });
  keySink.addEventListener('compositionend', takeSink);
  function focusSink() {
    const active = document.activeElement;
    if (active && active !== keySink && (active instanceof HTMLButtonElement || active instanceof HTMLAnchorElement)) return;
    keySink.focus({ preventScroll: true });
  }
  document.addEventListener('pointerup', () => setTimeout(focusSink, 0));

  // Pasted text is typed too.
  document.addEventListener('paste', e => {
    const run = current;
    if (!run || run.ended || !run.module) return;
    const text = (e.clipboardData && e.clipboardData.getData('text/plain')) || '';
    if (!text) return;
    e.preventDefault();
    typeText(text);
  });

  // ---- The pointer: the driver's, drawn into the picture by the program.
  function pointer(e) {
    const run = current;
    if (!run || !run.displayOpen) return;
    const point = displayPoint(e);
    if (point) run.post([EventPointer, point[0], point[1], 0]);
    if (e.type !== 'pointermove' || e.buttons !== run.lastButtons) {
      run.lastButtons = e.buttons & 7;
      run.post([EventButtons, e.buttons & 7, 0, 0]);
    }
  }
  screen.addEventListener('pointerdown', e => {
    if (!current || !current.displayOpen) return;
    e.preventDefault();
    screen.setPointerCapture(e.pointerId);
    pointer(e);
  });
  screen.addEventListener('pointermove', pointer);
  screen.addEventListener('pointerup', pointer);
  screen.addEventListener('pointercancel', pointer);
  screen.addEventListener('contextmenu', e => e.preventDefault());

  // ---- Buttons.
  newButton.addEventListener('click', () => {
    keySink.focus({ preventScroll: true });
    start();
  });
  stopButton.addEventListener('click', () => {
    keySink.focus({ preventScroll: true });
    if (current && !current.ended) current.post([EventClose, 0, 0, 0]);
  });
  // Undo and Keep markers: a right or a middle click, pressed and released
  // with the buttons held now.
  function clickButton(bit) {
    keySink.focus({ preventScroll: true });
    const run = current;
    if (!run || run.ended || !run.displayOpen) return;
    const held = run.lastButtons || 0;
    run.post([EventButtons, held | bit, 0, 0]);
    run.post([EventButtons, held, 0, 0]);
  }
  undoButton.addEventListener('click', () => clickButton(2));
  keepButton.addEventListener('click', () => clickButton(4));

  // Open track…: a .92s from the file picker or dropped on the page starts a
  // run from it.  Only what looks like a TI-92 file is taken; the program
  // checks the rest, as the inspector does.
  const TrackFileSizeMax = 65625;
  function openTrack(file) {
    keySink.focus({ preventScroll: true });
    if (!file) return;
    if (file.size > TrackFileSizeMax) {
      statusLine.textContent = file.name + ' is not a track file: ' + file.size + ' bytes, larger than any track (at most ' +
        TrackFileSizeMax + ').';
      return;
    }
    file.arrayBuffer().then(buffer => {
      const bytes = new Uint8Array(buffer);
      const signature = String.fromCharCode(...bytes.subarray(0, 8));
      if (signature !== '**TI92**') {
        statusLine.textContent = file.name + ' is not a TI-92 track file (.92s); nothing was opened.';
        return;
      }
      start({ name: file.name, bytes });
    }, () => {
      statusLine.textContent = file.name + ' cannot be read; nothing was opened.';
    });
  }
  openButton.addEventListener('click', () => openFile.click());
  openFile.addEventListener('change', () => {
    openTrack(openFile.files && openFile.files[0]);
    openFile.value = '';
  });
  document.addEventListener('dragover', e => {
    if (e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files')) e.preventDefault();
  });
  document.addEventListener('drop', e => {
    if (!e.dataTransfer || !e.dataTransfer.files || !e.dataTransfer.files.length) return;
    e.preventDefault();
    openTrack(e.dataTransfer.files[0]);
  });

  // What the tests and the benchmark read.
  window.velmoraPage = {
    get state() { return document.body.dataset.state; },
    get status() { return current ? current.status : null; },
    get firstFrameAt() { return current ? current.firstFrameAt : 0; },
    get answeredAt() { return current ? current.answeredAt : 0; },
    get folder() { return current && current.folder ? current.folder : null; },
    get runs() { return runCount; },
    get idle() { return current ? current.idle : false; },
    get undoEnabled() { return !undoButton.disabled; },
    get keepEnabled() { return !keepButton.disabled && !keepButton.hidden; },
    consoleText: () => Terminal.text(),
    tracks: () => tracks.map(t => ({ name: t.name, bytes: Array.from(t.bytes) })),
  };

  clearCanvas();
  keySink.focus({ preventScroll: true });
  start();
})();
