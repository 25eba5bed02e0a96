// The page around the editor: it shows the picture the program hands over,
// keeps the console pane, and gathers what the user does for the program to
// take at its next request (hosts/WebHost.cpp).  One keyboard serves
// both: while a question waits, keys edit the answer; while the display is
// open, they go to the program's keyboard queue.
(function () {
  'use strict';

  // The display's size, the records for the program and the keys' codes,
  // written from the C++ tables when the page is assembled (web/PageConstants.cpp).
  // <page constants>

  // The pure core (web/page-core.js), put in its place when the page is assembled.
  // <page core>

  // What the program's console shows up to its first read, taken from the
  // built program when the page is assembled (web/first-question.mjs).
  // <first question>

  // The run's working folder in the program's memory (hosts/WebHost.cpp).
  const RunFolder = '/tracks';
  const OpenedFolder = '/opened';  // where an opened track lies, apart from the run's folder
  // The largest track file, and the bytes the inspector is handed at most.
  const TrackFileSizeMax = 65625;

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
  const endLineButton = document.getElementById('end-line');
  const zoomButton = document.getElementById('zoom');
  const guideButton = document.getElementById('guide-toggle');
  const guide = document.getElementById('guide');
  const answerForm = document.getElementById('answer');
  const tracksEmpty = document.getElementById('tracks-empty');
  const result = document.getElementById('result');
  const resultPicture = document.getElementById('result-picture');
  const resultText = document.getElementById('result-text');
  const undoButton = document.getElementById('undo');
  const keepButton = document.getElementById('keep-markers');
  const openButton = document.getElementById('open-track');
  const openFile = document.getElementById('open-file');
  const context = canvas.getContext('2d', { alpha: false });
  const encoder = new TextEncoder();

  // ---- The display's place: the largest whole factor of CSS pixels that
  // fits, so that every display pixel is a square of whole page pixels; where
  // even factor 1 does not fit (a phone), the picture takes the width or
  // height it has and the browser keeps its pixels crisp (pixelated).  The
  // zoom control multiplies it, the display then scrolling inside its place.
  // However small the page, the picture keeps a usable size.
  // The window's rule (PlaceFrame in hosts/Frame.h) differs on purpose: it
  // counts device pixels and shrinks to any size; the browser test checks
  // this rule at each of its viewports.
  const MinimumWidth = 160;
  let zoom = 1;
  function placeCanvas() {
    // The place's whole size, scroll bars included: a zoomed picture's scroll
    // bars do not shrink the picture.
    const width = screen.offsetWidth;
    const height = screen.offsetHeight;
    let scale = Math.floor(Math.min(width / DisplayWidth, height / DisplayHeight));
    let w, h;
    if (scale >= 1) {
      w = DisplayWidth * scale;
      h = DisplayHeight * scale;
    } else {  // a page smaller than the picture: shrink, keeping the shape
      scale = 0;
      w = Math.max(MinimumWidth, Math.min(width, height * DisplayWidth / DisplayHeight));
      h = w * DisplayHeight / DisplayWidth;
    }
    canvas.style.width = (w * zoom) + 'px';
    canvas.style.height = (h * zoom) + 'px';
    canvas.dataset.scale = String(scale);
    canvas.dataset.zoom = String(zoom);
  }
  // The observer places it first in the page's first frame, once the page
  // is laid out: placing it here would have the browser lay the page out
  // before the program has even been fetched.
  new ResizeObserver(placeCanvas).observe(screen);
  window.addEventListener('resize', placeCanvas);

  // Page pixels to display pixels, at any scale and pixel density; outside
  // the picture the values run beyond 0..639, 0..479, and the driver confines.
  function displayPoint(event) {
    const r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return null;
    return [Math.floor((event.clientX - r.left) * DisplayWidth / r.width),
            Math.floor((event.clientY - r.top) * DisplayHeight / r.height)];
  }

  // The picture's canvas starts black (a context without alpha is opaque
  // black), and is cleared again only once something has been drawn on it.
  // Its first drawing costs more than any after (the browser makes its
  // pixels then): a black fill does it once the first question is on the
  // screen, not while the page opens nor at the display's first frame.
  let canvasDrawn = false;
  function fillCanvas() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, DisplayWidth, DisplayHeight);
  }
  function clearCanvas() {
    if (!canvasDrawn) return;
    fillCanvas();
    canvasDrawn = false;
  }
  function drawCanvas(image, ...place) {
    context.putImageData(image, ...place);
    canvasDrawn = true;
  }

  zoomButton.addEventListener('click', () => {
    zoom = zoom >= 3 ? 1 : zoom + 1;
    zoomButton.textContent = 'Zoom ' + zoom + '×';
    placeCanvas();
    focusSink();
  });

  // ---- The cursor blinks while a question waits, every half second from a
  // timer, shown at once whenever it moves.  The browser then draws a frame
  // at each change only; an endless CSS animation had it draw every frame,
  // so that the frame after a key waited for the next one.
  const CursorBlinkMs = 500;
  const cursorBlink = {
    timer: 0,
    restart(on) {
      clearInterval(this.timer);
      this.timer = 0;
      const cursor = consoleText.querySelector('.cursor');
      if (cursor) cursor.classList.remove('off');
      if (!on) return;
      this.timer = setInterval(() => {
        const shown = consoleText.querySelector('.cursor');
        if (shown) shown.classList.toggle('off');
      }, CursorBlinkMs);
    },
  };

  // ---- The console pane: a small terminal that takes text as the console
  // writes it (line breaks, and "\b \b" to rub out a character).
  const Terminal = {
    model: new TerminalText(),
    clear() {
      this.model = new TerminalText();
      this.scheduleRender();
    },
    write(bytes) {
      this.model.write(bytes);
      this.scheduleRender();
    },
    text() {
      return this.model.text();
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
      const { lines, column } = this.model;
      const last = Array.from(lines[lines.length - 1]);
      const before = lines.slice(0, -1).map(l => l + '\n').join('') + last.slice(0, column).join('');
      const under = column < last.length ? last[column] : ' ';
      const after = last.slice(column + 1).join('');
      const cursor = document.createElement('span');
      cursor.className = 'cursor';
      cursor.textContent = under;
      consoleText.replaceChildren(document.createTextNode(before), cursor, document.createTextNode(after));
      if (document.body.classList.contains('reading')) cursorBlink.restart(true);
      consolePane.scrollTop = consolePane.scrollHeight;
    },
  };

  // ---- The inspector: an instance of the program that never runs the
  // editor, whose reader, checks and picture are velmora-trackinfo's
  // (web/Inspect.cpp).  Its display is its own, drawn for nobody else.
  const quietPage = {
    takeEvents: () => 0, takeConsole: () => 0, write() {}, showFrame() {}, display() {}, title() {},
    reading() {}, awaiting() {}, end() {}, keysWanted() {}, wait() {},
  };
  // The program's script comes after this one in the page, so that the
  // first question is on the screen before the program is fetched and
  // read: every instance is made through here, once the whole page (the
  // program's script with it) has been read.
  const pageRead = document.readyState === 'loading'
    ? new Promise(resolve => document.addEventListener('DOMContentLoaded', resolve, { once: true }))
    : Promise.resolve();
  function createProgram(options) {
    return pageRead.then(() => createVelmoraTrackEdit(options));  // eslint-disable-line no-undef
  }

  // Made at its first use, so that loading the page makes only the run's
  // instance.
  let inspectorReady = null;
  function inspector() {
    if (!inspectorReady) {
      inspectorReady = createProgram({
        noInitialRun: true,
        page: quietPage,
        print: text => console.log(text),
        printErr: text => console.log(text),
      });
    }
    return inspectorReady;
  }

  // What the inspector makes of `bytes` named `name`: { sound, warnings,
  // report (its text), picture (ImageData of the area, or null) }.
  async function inspect(name, bytes) {
    const m = await inspector();
    m.HEAPU8.set(bytes.subarray(0, TrackFileSizeMax + 1), m._InspectFileBuffer());
    m.stringToUTF8(name, m._InspectNameBuffer(), m._InspectNameCapacity());
    const warnings = m._InspectTrack(bytes.length);
    const report = m.UTF8ToString(m._InspectReport());
    const w = m._InspectPictureWidth(), h = m._InspectPictureHeight();
    let picture = null;
    if (warnings >= 0 && w > 0 && h > 0) {
      const at = m._InspectPicture();
      picture = new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer.slice(at, at + w * h * 4)), w, h);
    }
    return { sound: warnings >= 0, warnings: Math.max(warnings, 0), report, picture };
  }

  // The track's picture on the display (black around it, as the editor's
  // display left it) and its summary beside it.
  function showInspected(seen, onDisplay) {
    result.hidden = false;
    result.classList.toggle('faulty', !seen.sound);
    resultText.textContent = seen.sound ? seen.report
      : seen.report + 'This is not a Velmora track: nothing of it can be shown.';
    resultPicture.hidden = !seen.picture;
    if (seen.picture) {
      resultPicture.width = seen.picture.width;
      resultPicture.height = seen.picture.height;
      resultPicture.getContext('2d').putImageData(seen.picture, 0, 0);
      if (onDisplay) {
        clearCanvas();
        drawCanvas(seen.picture, 0, 0);
      }
    }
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

  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // ---- The tracks made here, kept in the browser (IndexedDB) across
  // reloads: one entry a name, { name, bytes, savedAt, backup }, where a
  // second track of a name keeps the one before as its backup, one
  // generation, as the desktop editor keeps NAME.92s~.  Where the browser
  // keeps nothing (a private window, some file:// pages), the list lives as
  // long as the tab.
  const Store = {
    db: null,
    open() {
      return new Promise(resolve => {
        let request;
        try {
          request = indexedDB.open('velmora-trackedit', 1);
        } catch (e) {
          resolve(null);
          return;
        }
        request.onupgradeneeded = () => request.result.createObjectStore('tracks', { keyPath: 'name' });
        request.onsuccess = () => resolve(this.db = request.result);
        request.onerror = () => resolve(null);
      });
    },
    async all() {
      const db = await this.ready;
      if (!db) return [];
      return new Promise(resolve => {
        const request = db.transaction('tracks').objectStore('tracks').getAll();
        request.onsuccess = () => resolve(request.result || []);
        request.onerror = () => resolve([]);
      });
    },
    async change(how, value) {
      const db = await this.ready;
      if (!db) return;
      await new Promise(resolve => {
        const transaction = db.transaction('tracks', 'readwrite');
        transaction.objectStore('tracks')[how](value);
        transaction.oncomplete = transaction.onerror = transaction.onabort = () => resolve();
      });
    },
  };
  Store.ready = Store.open();

  const tracks = [];  // the entries, oldest first

  // An entry of the list: its picture, name, size and warnings, and its
  // actions (download, remove; features of their own add theirs to
  // `.track-actions`).
  async function renderTrack(entry) {
    const seen = await inspect(entry.name, entry.bytes);
    const item = document.createElement('li');
    item.dataset.name = entry.name;
    const picture = document.createElement('canvas');
    if (seen.picture) {
      picture.width = seen.picture.width;
      picture.height = seen.picture.height;
      picture.getContext('2d').putImageData(seen.picture, 0, 0);
    }
    const about = document.createElement('div');
    about.className = 'track-about';
    const title = document.createElement('div');
    title.className = 'track-name';
    title.textContent = entry.name + ' (' + entry.bytes.length + ' bytes' +
      (seen.picture ? ', ' + seen.picture.width + '×' + seen.picture.height + ' pixels' : '') + ')';
    const warnings = document.createElement('div');
    warnings.className = 'track-warnings';
    warnings.textContent = seen.report.split('\n').filter(l => l.startsWith('  warning: '))
      .map(l => l.slice(2)).join('\n');
    const actions = document.createElement('div');
    actions.className = 'track-actions';
    const get = document.createElement('button');
    get.type = 'button';
    get.className = 'track-download';
    get.textContent = 'Download';
    get.addEventListener('click', () => download(downloadName(entry.name), entry.bytes));
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'track-remove';
    remove.textContent = 'Remove';
    remove.addEventListener('click', () => removeTrack(entry.name));
    const show = document.createElement('button');
    show.type = 'button';
    show.className = 'track-show';
    show.textContent = 'Show';
    show.addEventListener('click', () => showInspected(seen, !current || !current.displayOpen));
    actions.append(get, show, remove);
    if (entry.backup) {
      const earlier = document.createElement('button');
      earlier.type = 'button';
      earlier.className = 'track-backup';
      earlier.textContent = 'Earlier ' + entry.name + '~';
      earlier.title = 'Download the track this one replaced';
      earlier.addEventListener('click', () => download(downloadName(entry.name) + '~', entry.backup.bytes));
      actions.append(earlier);
    }
    about.append(title, warnings, actions);
    item.append(picture, about);
    return item;
  }

  async function renderTracks() {
    const items = [];
    for (const entry of tracks) items.push(await renderTrack(entry));
    trackList.replaceChildren(...items.reverse());  // the newest on top
    tracksEmpty.hidden = tracks.length > 0;
  }

  // Keeps a track made here; an earlier one of the name becomes its backup.
  // Says whether there was one.
  function keepTrack(name, bytes) {
    const at = tracks.findIndex(t => t.name === name);
    const earlier = at >= 0 ? tracks.splice(at, 1)[0] : null;
    const entry = { name, bytes, savedAt: Date.now(), backup: earlier ? { bytes: earlier.bytes, savedAt: earlier.savedAt } : null };
    tracks.push(entry);
    Store.change('put', entry);
    renderTracks();
    return earlier !== null;
  }

  function removeTrack(name) {
    const at = tracks.findIndex(t => t.name === name);
    if (at < 0) return;
    tracks.splice(at, 1);
    Store.change('delete', name);
    renderTracks();
  }

  const tracksLoaded = Store.all().then(list => {
    list.sort((a, b) => a.savedAt - b.savedAt);
    for (const entry of list) {
      if (!tracks.some(t => t.name === entry.name)) tracks.push(entry);
    }
    return renderTracks();
  });

  function offerTrack(name, bytes) {
    tracksLabel.hidden = false;
    download(downloadName(name), bytes);  // offer the download at once; the list keeps it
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
      this.tabTitleDue = false; // the tab's title is set once the program sleeps
      this.folder = null;      // the working folder's names at the end
      this.firstFrameAt = 0;   // when the display's first frame was on the screen
      this.answeredAt = 0;     // when Enter was last typed at a question
      this.firstReadAt = 0;    // when the program first read a line
      this.wantsKeys = false; // the program polls the keyboard on the display
      this.module = null;
      this.frame = null;       // the ImageData over the frame in the program's memory
      // The first question shown before the program has started: `early`
      // until the program reads it, `ahead` the bytes shown for it that
      // the program has not written yet (its own are not shown twice).
      this.early = false;
      this.ahead = null;
      this.aheadAt = 0;        // how many of them the program has written
    }

    // Shows the program's console up to its first read before the program
    // is there; what is typed meanwhile waits for it in consoleBytes.
    showAhead(text) {
      this.early = true;
      this.ahead = encoder.encode(text);
      Terminal.write(this.ahead);
    }
    // The program's bytes past those shown ahead of it.  Where the two
    // differ, or the program reads or ends before it has written them all,
    // the program's own text replaces what was shown.
    pastAhead(bytes) {
      let at = 0;
      while (at < bytes.length && this.aheadAt < this.ahead.length && bytes[at] === this.ahead[this.aheadAt]) {
        at++;
        this.aheadAt++;
      }
      if (this.aheadAt === this.ahead.length) this.ahead = null;
      else if (at < bytes.length) this.dropAhead();
      return bytes.subarray(at);
    }
    dropAhead() {
      if (!this.ahead) return;
      const written = this.ahead.subarray(0, this.aheadAt);
      this.ahead = null;
      this.early = false;
      if (this !== current) return;
      Terminal.clear();
      Terminal.write(written);
      updateState();
    }

    // The program's requests: a batch of records (batchLength), one line
    // of typed bytes at most (consoleLength).
    takeEvents(heap32, at, capacity) {
      const n = batchLength(this.events, capacity);
      for (let i = 0; i < n; ++i) heap32.set(this.events[i], at + RecordInts * i);
      this.events.splice(0, n);
      return n;
    }
    takeConsole(heapU8, at, capacity) {
      const n = consoleLength(this.consoleBytes, capacity);
      for (let i = 0; i < n; ++i) heapU8[at + i] = this.consoleBytes[i];
      this.consoleBytes.splice(0, n);
      return n;
    }
    write(bytes) {
      if (this.ahead) bytes = this.pastAhead(bytes);
      if (this === current && bytes.length) Terminal.write(bytes);
    }
    // The frame lies in the program's memory, `rows` rows from `top` new.
    showFrame(rgba, width, height, top, rows) {
      if (this !== current) return;
      // Put on the canvas straight from there, without a copy: the view is
      // made anew only when the memory has grown (the old one is then empty).
      if (!this.frame || this.frame.data.buffer !== rgba.buffer || this.frame.data.byteOffset !== rgba.byteOffset) {
        this.frame = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
      }
      if (rows > 0) drawCanvas(this.frame, 0, 0, 0, top, width, rows);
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
      // The picture stays as it was last shown until the run's end puts the
      // finished track there.
      if (open) this.titleAtOpen = titleLine.textContent;
      else if (this.titleAtOpen) this.title(this.titleAtOpen);
      if (open) {
        result.hidden = true;
        resetAnswer();
        clearCanvas();  // until the program's first frame
      }
      updateState();
    }
    keysWanted(wanted) {
      this.wantsKeys = wanted;
      if (this === current) updateState();
    }
    title(text) {
      if (this !== current) return;
      // The page's buttons do what the right and middle clicks do.
      text = text.replace('right click', 'right click or Undo').replace('middle click', 'middle click or Keep markers');
      titleLine.textContent = text;
      // The tab's title follows once the program sleeps: the display's
      // opening sets two titles in a row, and the tab's is the slow one to
      // set.
      if (this.tabTitleDue) return;
      this.tabTitleDue = true;
      queueMicrotask(() => {
        this.tabTitleDue = false;
        if (this === current) document.title = titleLine.textContent;
      });
    }
    // What Undo and Keep markers can do now (DisplayActionUndo 1, DisplayActionKeep 2).
    actions(actions) {
      this.offered = actions;
      if (this !== current) return;
      undoButton.disabled = !(actions & ActionUndo);
      keepButton.disabled = !(actions & ActionKeep);
    }
    reading(reading) {
      if (reading) {
        if (!this.firstReadAt) this.firstReadAt = performance.now();
        this.dropAhead();
        this.early = false;
      }
      this.isReading = reading;
      if (this === current) updateState();
    }
    awaiting(waiting) {
      this.isAwaiting = waiting;
      if (this === current) updateState();
    }
    end(status) {
      this.dropAhead();
      this.early = false;
      const wasOpen = this.displayOpen;
      this.ended = true;
      this.status = status;
      this.folder = this.folderNames();
      this.displayOpen = false;
      this.wantsKeys = false;
      if (this !== current) return;
      document.body.classList.remove('display-open');
      // Ended on the display (Stop, Ctrl+Break, an error): the step's title
      // no longer applies.
      if (wasOpen && this.titleAtOpen) this.title(this.titleAtOpen);
      clearCanvas();
      stopButton.disabled = true;
      undoButton.disabled = keepButton.disabled = true;
      if (status === 2 && this.opened && !this.asked) {
        statusLine.textContent = this.opened.name + ' cannot be opened: it is not a sound track (see the message above).';
      } else if (status === 0) {
        const made = this.madeTrack();
        if (made) {
          offerTrack(made.name, made.bytes);
          keepTrack(made.name, made.bytes);
          statusLine.textContent = made.name + ' is written (' + made.bytes.length +
            ' bytes) and offered as the download ' + downloadName(made.name) + '.';
          inspect(made.name, made.bytes).then(seen => {
            if (this === current) showInspected(seen, true);
          });
        } else {
          statusLine.textContent = 'The run ended, but no track file was found.';
        }
      } else {
        statusLine.textContent = 'The run ended with status ' + status + '; no track file.';
      }
      updateState();
    }
    // The program's closing line names its working folder, which exists
    // only inside the page: the user's copy is the download, so the line
    // names that (and the list's backup, when a track of the name was kept).
    closingLine(text) {
      const prefix = 'wrote ' + RunFolder + '/';
      const parts = text.startsWith(prefix) ? /^(.*\.92s), (\d+ bytes)(.*)$/s.exec(text.slice(prefix.length)) : null;
      if (!parts) return text;
      const [, name, size, rest] = parts;
      const as = downloadName(name);
      const earlier = tracks.some(t => t.name === name);
      return 'wrote ' + name + ' to your downloads' + (as !== name ? ' as ' + as : '') + ', ' + size +
        (earlier ? ', replaced the earlier file (kept as ' + name + '~ in the list)' : '') +
        rest.replace(', opened ' + OpenedFolder + '/', ', opened ');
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
      addRecord(this.events, record);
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
      // Woken in the task of the input itself, once the handler that posted
      // it has returned (what one handler posts reaches the program as one
      // batch), so that a frame the program shows for it is drawn in the
      // browser's next frame.  A timer would wait longer: after input the
      // browser runs timers only once it has drawn a frame.
      queueMicrotask(waiter);
    }
    // The end of a run throws ExitStatus out of the program; anything else
    // is a fault worth showing.
    failed(e) {
      if (e && (e.name === 'ExitStatus' || e === 'unwind')) return;
      console.error(e);
      this.dropAhead();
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
    else if (run && (run.isReading || run.isAwaiting || run.early)) state = 'question';
    else if (run && run.module) state = 'running';
    document.body.dataset.state = state;
    if (document.body.classList.contains('reading') !== (state === 'question')) {
      document.body.classList.toggle('reading', state === 'question');
      cursorBlink.restart(state === 'question');
    }
    // Shown or not, the button keeps its place, so that the picture never
    // moves under a finger about to tap it.
    const keyWanted = state === 'display' && run.wantsKeys;
    endLineButton.style.visibility = keyWanted ? 'visible' : 'hidden';
    endLineButton.disabled = !keyWanted;
    if (state === 'display') {
      statusLine.textContent = run.wantsKeys
        ? 'Click or tap the points of the centre line; any key, or End line, ends it.'
        : 'Click or tap where the title says; keys typed now begin the laps answer.';
    } else if (state === 'question') {
      run.asked = true;
      const question = currentQuestion();
      statusLine.textContent = (question ? question.hint : 'Type your answer and press Enter.') +
        (run.opened ? ' An empty answer keeps the old value shown in [brackets].' : '');
      keySink.inputMode = question ? question.keyboard : 'text';
      // The first question shown ahead of the program gets the field
      // focused after the page's first frame: focusing it here would have
      // the browser lay the whole page out in the middle of this script,
      // holding that frame back.
      if (document.activeElement !== keySink) {
        if (run.early) afterFirstFrame(focusSink);
        else focusSink();
      }
    }
  }

  // A hint under each question, found by the prompt the console shows (the
  // prompts' own text is the program's), and the keyboard a touch screen
  // brings up for it.  The angle may be negative, which a phone's number pad
  // may not offer.
  const Questions = [
    { prompt: 'Name of track (8 char max) : ', keyboard: 'text',
      hint: 'The track\'s name, up to 8 characters (more are cut); the file is named after it. For example OVAL.' },
    { prompt: 'Width in words (15-40) :', keyboard: 'numeric',
      hint: 'A number from 15 to 40. A word is 16 pixels: 15 is 240 pixels, 40 the full 640. For example 30.' },
    { prompt: 'heigth in pixels (118-480) :', keyboard: 'numeric',
      hint: 'A number from 118 to 480: the display is 480 pixels high. For example 240.' },
    { prompt: 'Number of lap in a race : ', keyboard: 'numeric',
      hint: 'How many laps a race has. For example 3.' },
    { prompt: 'start angle (deg) = ', keyboard: 'text',
      hint: 'The direction at the start, in degrees, stored as typed. For example 90 or -45.' },
    { prompt: "Comment (appear in var-link's screen) : ", keyboard: 'text',
      hint: "What the calculator's VAR-LINK screen shows for the track; it may be empty." },
  ];
  function currentQuestion() {
    const line = Terminal.model.lines[Terminal.model.lines.length - 1];
    return Questions.find(q => line.startsWith(q.prompt)) || null;
  }

  // A run that starts from an opened track: `opened` is its name and bytes.
  // The page's first run shows its first question at once (`ahead`), and
  // its program is started after that has been drawn.
  function start(opened = null, ahead = false) {
    if (current && !current.ended) current.ended = true;  // abandoned: it never wakes again
    const run = new Run();
    current = run;
    runCount++;
    Terminal.clear();
    clearCanvas();
    resetAnswer();
    result.hidden = true;
    document.body.classList.remove('display-open');
    titleLine.textContent = document.title = 'Velmora track editor';
    statusLine.textContent = 'Loading…';
    stopButton.disabled = false;
    undoButton.disabled = keepButton.disabled = true;
    keepButton.hidden = !opened;
    run.opened = opened;
    if (ahead && !opened) run.showAhead(FirstQuestionText);
    updateState();
    // The opened file goes into a folder of its own, apart from the folder
    // the new track is written to.
    const openedPath = opened ? OpenedFolder + '/' + opened.name.replace(/\//g, '_') : null;
    const options = {
      arguments: opened ? ['--open', openedPath] : [],
      preRun: opened ? [() => {
        options.FS.mkdir(OpenedFolder);
        options.FS.writeFile(openedPath, opened.bytes);
      }] : [],
      page: run,
      print: text => console.log(text),
      // What the program says on standard error (where the file went, and
      // what would make the track unraceable) belongs in the pane too.
      printErr: text => {
        run.dropAhead();
        if (run === current) Terminal.write(encoder.encode(run.closingLine(text) + '\n'));
      },
      onAbort: what => run.failed(new Error('the program aborted: ' + what)),
    };
    // A fresh instance for every run: the program's state is one run's.
    const create = () => {
      if (run.ended) return;  // abandoned before it started
      createProgram(options).then(module => {
        run.module = module;
        if (run === current) updateState();
      }, e => run.failed(e));
    };
    if (run.early) afterFirstFrame(create);
    else create();
  }

  // What waits for the page's first frame (the program's compile and
  // start, the guide, the field's focus ...), so as not to hold it back:
  // run in the order asked once that frame has been drawn, and at once
  // after it.  A tab in the background draws no frames: there it all runs
  // at once, or after a moment if the frame never comes.
  let firstFrameDrawn = false;
  const afterFirst = [];
  function afterFirstFrame(then) {
    if (firstFrameDrawn) then();
    else afterFirst.push(then);
  }
  function firstFrameDone() {
    if (firstFrameDrawn) return;
    firstFrameDrawn = true;
    for (const then of afterFirst.splice(0)) then();
  }
  if (document.visibilityState === 'hidden') {
    firstFrameDrawn = true;
  } else {
    requestAnimationFrame(() => setTimeout(firstFrameDone, 0));
    setTimeout(firstFrameDone, 500);
  }

  // ---- Keys: isCtrlBreak, printable, queueRecord and characterRecord are
  // in the core.

  // ---- The answer field.  At a question the answer is edited in a real
  // field (a touch screen brings up its keyboard for it, an input method
  // composes into it), and the console gets the same bytes as typed keys:
  // every change of the field is sent as the rub-outs and characters that
  // turn the console's line into the field's text, and Enter ends the line.
  // Keys typed elsewhere on the page edit the field the same way.
  let sentAnswer = [];  // the characters the console's line holds from the field

  function resetAnswer() {
    keySink.value = '';
    sentAnswer = [];
  }

  // The field's text as the console stores it: characters from the blank
  // on, at most 126.
  function fieldText() {
    const chars = Array.from(keySink.value).filter(c => c >= ' ' && c !== '\x7f').slice(0, 126);
    if (chars.join('') !== keySink.value) keySink.value = chars.join('');
    return chars;
  }

  // Whether what the user types now goes to the run: once its program is
  // there, and while its first question is shown ahead of it (kept until
  // the program reads it).
  function takesInput(run) {
    return Boolean(run && !run.ended && (run.module || run.early));
  }

  function sendAnswer() {
    const run = current;
    if (!takesInput(run) || run.displayOpen) return;
    const now = fieldText();
    let same = 0;
    while (same < now.length && same < sentAnswer.length && now[same] === sentAnswer[same]) same++;
    const bytes = [];
    for (let i = same; i < sentAnswer.length; ++i) bytes.push(0x08);
    for (const c of now.slice(same)) bytes.push(...encoder.encode(c));
    sentAnswer = now;
    if (bytes.length) run.type(bytes);
  }

  function enterAnswer() {
    const run = current;
    if (!takesInput(run) || run.displayOpen) return;
    sendAnswer();
    run.answeredAt = performance.now();
    run.type([0x0A]);
    resetAnswer();
  }

  function escapeAnswer() {
    const run = current;
    if (!takesInput(run) || run.displayOpen) return;
    resetAnswer();
    run.type([0x1B]);
  }

  keySink.addEventListener('input', e => {
    if (!e.isComposing) sendAnswer();
  });
  keySink.addEventListener('compositionend', sendAnswer);
  answerForm.addEventListener('submit', e => {
    e.preventDefault();
    enterAnswer();
    keySink.focus({ preventScroll: true });
  });

  document.addEventListener('keydown', e => {
    const run = current;
    if (!takesInput(run)) return;
    // A focused button's own keys press it at a question.
    const own = (e.target instanceof HTMLButtonElement || e.target instanceof HTMLAnchorElement) &&
      (e.key === 'Enter' || e.key === ' ');
    if (own && !run.displayOpen) return;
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
    if (e.key === 'Enter') {
      e.preventDefault();
      enterAnswer();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      escapeAnswer();
    } else if (e.target !== keySink) {
      // A key typed elsewhere on the page edits the answer too.
      const c = printable(e);
      if (c === null && e.key !== 'Backspace') return;
      e.preventDefault();
      keySink.value = c === null ? Array.from(keySink.value).slice(0, -1).join('') : keySink.value + c;
      sendAnswer();
    }
  });

  // Text typed as it is: at a question into the answer (a line break ends
  // it), on the display as keys.
  function typeText(text) {
    const run = current;
    if (!takesInput(run)) return;
    for (const c of text.replace(/\r\n?/g, '\n')) {
      if (run.displayOpen) {
        run.post(c === '\n' ? [EventCharacter, 1, ControlKeys.Enter, 0] : characterRecord(c));
      } else if (c === '\n') {
        enterAnswer();
      } else if (c >= ' ') {
        keySink.value += c;
        sendAnswer();
      }
    }
  }

  // At a question the answer field has the focus, unless the user has put
  // it on a button or a link; on the display nothing needs it (and a touch
  // screen's keyboard would cover the picture).
  function focusSink() {
    const run = current;
    if (!run || run.ended || run.displayOpen) return;
    const active = document.activeElement;
    const control = active && active.closest && active.closest('#controls');
    if (active && active !== keySink && !control &&
      (active instanceof HTMLButtonElement || active instanceof HTMLAnchorElement)) return;
    keySink.focus({ preventScroll: true });
  }
  document.addEventListener('pointerup', e => {
    if (e.pointerType !== 'touch') setTimeout(focusSink, 0);
  });

  // Pasted text is typed too.
  document.addEventListener('paste', e => {
    const run = current;
    if (!takesInput(run)) return;
    const text = (e.clipboardData && e.clipboardData.getData('text/plain')) || '';
    if (!text) return;
    e.preventDefault();
    typeText(text);
  });

  // ---- The pointer: the driver's, drawn into the picture by the program.
  // A mouse or a pen moves the pointer and presses its buttons as it goes.
  // A touch is a left click where the finger came down, given when it lifts
  // without having moved: a finger that moves pans or pinches the page (the
  // zoomed picture scrolls under it) and places nothing.
  const TouchSlop = 10;  // page pixels a tap may wander
  const touches = new Map();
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
    if (e.pointerType === 'touch') {
      touches.set(e.pointerId, { x: e.clientX, y: e.clientY, point: displayPoint(e) });
      return;
    }
    e.preventDefault();
    try {
      screen.setPointerCapture(e.pointerId);
    } catch (error) {
      // a pointer the browser does not know (a synthetic one) is not captured
    }
    pointer(e);
  });
  screen.addEventListener('pointermove', e => {
    if (e.pointerType === 'touch') {
      const touch = touches.get(e.pointerId);
      if (touch && Math.hypot(e.clientX - touch.x, e.clientY - touch.y) > TouchSlop) touches.delete(e.pointerId);
      return;
    }
    pointer(e);
  });
  screen.addEventListener('pointerup', e => {
    if (e.pointerType !== 'touch') {
      pointer(e);
      return;
    }
    const touch = touches.get(e.pointerId);
    touches.delete(e.pointerId);
    const run = current;
    if (!touch || !touch.point || !run || !run.displayOpen || touches.size) return;
    run.post([EventPointer, touch.point[0], touch.point[1], 0]);
    run.post([EventButtons, 1, 0, 0]);
    run.post([EventButtons, 0, 0, 0]);
  });
  screen.addEventListener('pointercancel', e => {
    if (e.pointerType === 'touch') touches.delete(e.pointerId);
    else pointer(e);
  });
  screen.addEventListener('contextmenu', e => e.preventDefault());

  // ---- Buttons.
  // A drawing in progress is lost by a new run or by leaving the page: ask.
  function drawingInProgress() {
    return Boolean(current && !current.ended && current.displayOpen);
  }
  const LeaveQuestion = 'The track being drawn is not saved yet. Leave it?';
  newButton.addEventListener('click', () => {
    if (drawingInProgress() && !window.confirm(LeaveQuestion)) return;
    keySink.focus({ preventScroll: true });
    start();
  });
  window.addEventListener('beforeunload', e => {
    if (!drawingInProgress()) return;
    e.preventDefault();
    e.returnValue = LeaveQuestion;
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

  // Open track…: a .92s from the file picker or dropped on the display starts a
  // run from it.  Only what looks like a TI-92 file is taken; the program
  // checks the rest, as the inspector does.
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
  // A track dropped on the display opens it for editing; dropped elsewhere
  // on the page it is shown as the inspector sees it (below).
  screen.addEventListener('drop', e => {
    const file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!file) return;
    e.preventDefault();
    e.stopPropagation();
    document.body.classList.remove('dragging');
    openTrack(file);
  });
  // The key that ends the centre line, for a screen without keys.
  endLineButton.addEventListener('click', () => {
    if (current && current.displayOpen) current.post([EventCharacter, 1, ControlKeys.Enter, 0]);
  });

  // ---- The guide: shown on the first visit, hidden and shown again by its
  // button, which the browser remembers.
  const GuideKey = 'velmora-trackedit.guide';
  function showGuide(shown, remember) {
    guide.hidden = !shown;
    guideButton.setAttribute('aria-expanded', String(shown));
    guideButton.textContent = shown ? 'Hide guide' : 'Guide';
    if (remember) {
      try {
        localStorage.setItem(GuideKey, shown ? 'shown' : 'hidden');
      } catch (e) {
        // a browser that keeps nothing: the guide is shown at each visit
      }
    }
  }
  let guideSetting = null;
  try {
    guideSetting = localStorage.getItem(GuideKey);
  } catch (e) {
    guideSetting = null;
  }
  showGuide(guideSetting !== 'hidden', false);
  // The page's first frame shows the first question without the guide (the
  // page holds it hidden): it is laid out in a frame after, so that it does
  // not hold the question back.
  if (!guide.hidden) {
    guide.hidden = true;
    afterFirstFrame(() => {
      if (guideButton.getAttribute('aria-expanded') === 'true') guide.hidden = false;
    });
  }
  guideButton.addEventListener('click', () => {
    showGuide(guide.hidden, true);
    focusSink();
  });

  // ---- A track file dropped on the page is shown as the inspector sees it.
  document.addEventListener('dragover', e => {
    if (!e.dataTransfer || !Array.from(e.dataTransfer.types || []).includes('Files')) return;
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', e => {
    if (!e.relatedTarget) document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', async e => {
    document.body.classList.remove('dragging');
    const file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!file) return;
    e.preventDefault();
    // No more than one byte past the largest track file is read.
    const bytes = new Uint8Array(await file.slice(0, TrackFileSizeMax + 1).arrayBuffer());
    const seen = await inspect(file.name, file.size > bytes.length ? padded(bytes, file.size) : bytes);
    showInspected(seen, !current || !current.displayOpen);
    statusLine.textContent = seen.sound ? file.name + ' is a sound track.' : file.name + ' is not a track file.';
  });
  // A view of `bytes` that reports `size` as its length, for a file larger
  // than any track: only its size matters then.
  function padded(bytes, size) {
    return { length: size, subarray: (a, b) => bytes.subarray(a, b) };
  }

  // ---- Installed and offline: the served page keeps its files in a
  // service worker's cache (web/sw.js); the one-file page needs none.
  // Registered once the first question is on the screen: the worker's
  // script is fetched and started after that.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    afterFirstFrame(() => {
      navigator.serviceWorker.register('sw.js').catch(e => console.log('no offline copy: ' + e));
    });
  }

  // What the tests and the benchmark read.
  window.velmoraPage = {
    get state() { return document.body.dataset.state; },
    get status() { return current ? current.status : null; },
    get firstFrameAt() { return current ? current.firstFrameAt : 0; },
    get answeredAt() { return current ? current.answeredAt : 0; },
    get firstReadAt() { return current ? current.firstReadAt : 0; },
    get folder() { return current && current.folder ? current.folder : null; },
    get runs() { return runCount; },
    get idle() { return current ? current.idle : false; },
    get undoEnabled() { return !undoButton.disabled; },
    get keepEnabled() { return !keepButton.disabled && !keepButton.hidden; },
    consoleText: () => Terminal.text(),
    tracks: () => tracks.map(t => ({ name: t.name, bytes: Array.from(t.bytes), backup: t.backup ? Array.from(t.backup.bytes) : null })),
    get tracksLoaded() { return tracksLoaded; },
    downloadName,
  };

  // The field is focused by the first question (updateState).
  start(null, true);
  afterFirstFrame(fillCanvas);
})();
