// The page around the editor: it shows the picture the program hands over,
// keeps the console pane, and gathers what the user does for the program to
// take at its next request (hosts/WebHost.cpp).  One keyboard serves
// both: while a question waits, keys edit the answer; while the display is
// open, they go to the program's keyboard queue.  Its parts are files of
// their own, each put in place of its line below when the page is
// assembled (web/assemble.cmake), in one scope: the canvas, the console
// pane, the inspector, the list of tracks and sending them, a run of the
// program, and the user's input; what is left here ties them to the page's
// buttons.
(function () {
  'use strict';

  // The display's size, the records for the program, the keys' codes and
  // the facts the page shares with the program, written from the C++ tables
  // when the page is assembled (web/PageConstants.cpp).
  // <page constants>

  // The pure core (web/page-core.js), put in its place when the page is assembled.
  // <page core>

  // What the program's console shows up to its first read, taken from the
  // built program when the page is assembled (web/first-question.mjs).
  // <first question>

  const titleLine = document.getElementById('title');
  const statusLine = document.getElementById('status');
  const keySink = document.getElementById('keys');
  const newButton = document.getElementById('new-track');
  const stopButton = document.getElementById('stop');
  const endLineButton = document.getElementById('end-line');
  const zoomButton = document.getElementById('zoom');
  const undoButton = document.getElementById('undo');
  const keepButton = document.getElementById('keep-markers');

  // The program's script comes after this one in the page, so that the
  // first question is on the screen before the program is fetched and
  // read: every instance (a run's, the inspector's, the sender's) is made
  // through here, once the whole page (the program's script with it) has
  // been read.
  const pageRead = document.readyState === 'loading'
    ? new Promise(resolve => document.addEventListener('DOMContentLoaded', resolve, { once: true }))
    : Promise.resolve();
  function createProgram(options) {
    return pageRead.then(() => createVelmoraTrackEdit(options));  // eslint-disable-line no-undef
  }

  // <part page-canvas.js>
  // <part page-console.js>
  // <part page-inspect.js>
  // <part send.js>
  // <part page-list.js>
  // <part page-run.js>

  // What waits for the page's first frame (the program's compile and
  // start, the guide, the field's focus ...), so as not to hold it back:
  // run in the order asked once that frame has been drawn, and at once
  // after it.  A tab in the background draws no frames: there it all runs
  // at once, or after a moment if the frame never comes.
  const FirstFrame = {
    drawn: false,
    waiting: [],
    done() {
      if (this.drawn) return;
      this.drawn = true;
      for (const then of this.waiting.splice(0)) then();
    },
  };
  function afterFirstFrame(then) {
    if (FirstFrame.drawn) then();
    else FirstFrame.waiting.push(then);
  }
  if (document.visibilityState === 'hidden') {
    FirstFrame.drawn = true;
  } else {
    requestAnimationFrame(() => setTimeout(() => FirstFrame.done(), 0));
    setTimeout(() => FirstFrame.done(), 500);
  }

  // <part page-input.js>

  zoomButton.addEventListener('click', () => {
    zoomButton.textContent = 'Zoom ' + Canvas.zoomIn() + '×';
    focusSink();
  });

  // ---- Buttons.
  // A drawing in progress is lost by a new run or by leaving the page: ask.
  function drawingInProgress() {
    return Runs.displayOpen();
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
    const run = Runs.current;
    if (run && !run.ended) run.post([EventClose, 0, 0, 0]);
  });
  // Undo and Keep markers: a right or a middle click, pressed and released
  // with the buttons held now.
  function clickButton(bit) {
    keySink.focus({ preventScroll: true });
    if (!Runs.displayOpen()) return;
    const run = Runs.current;
    const held = run.lastButtons || 0;
    run.post([EventButtons, held | bit, 0, 0]);
    run.post([EventButtons, held, 0, 0]);
  }
  undoButton.addEventListener('click', () => clickButton(2));
  keepButton.addEventListener('click', () => clickButton(4));

  // Open track…: a .92s from the file picker or dropped on the display starts a
  // run from it.  Only what looks like a TI-92 file is taken; the program
  // checks the rest, as the inspector does.
  const openButton = document.getElementById('open-track');
  const openFile = document.getElementById('open-file');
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
  Canvas.place.addEventListener('drop', e => {
    const file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!file) return;
    e.preventDefault();
    e.stopPropagation();
    document.body.classList.remove('dragging');
    openTrack(file);
  });
  // The key that ends the centre line, for a screen without keys.
  endLineButton.addEventListener('click', () => {
    if (Runs.displayOpen()) Runs.current.post([EventCharacter, 1, ControlKeys.Enter, 0]);
  });

  // ---- The guide: shown on the first visit, hidden and shown again by its
  // button, which the browser remembers.
  const GuideKey = 'velmora-trackedit.guide';
  const guide = document.getElementById('guide');
  const guideButton = document.getElementById('guide-toggle');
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
  function guideSetting() {
    try {
      return localStorage.getItem(GuideKey);
    } catch (e) {
      return null;
    }
  }
  showGuide(guideSetting() !== 'hidden', false);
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
    const seen = await Inspector.inspect(file.name, file.size > bytes.length ? padded(bytes, file.size) : bytes);
    Inspector.show(seen, !Runs.displayOpen());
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
  const current = () => Runs.current || {};
  window.velmoraPage = {
    get state() { return document.body.dataset.state; },
    get status() { return Runs.current ? Runs.current.status : null; },
    get firstFrameAt() { return current().firstFrameAt || 0; },
    get answeredAt() { return current().answeredAt || 0; },
    get firstReadAt() { return current().firstReadAt || 0; },
    get folder() { return current().folder || null; },
    get runs() { return Runs.count; },
    get idle() { return Runs.current ? Runs.current.idle : false; },
    get undoEnabled() { return !undoButton.disabled; },
    get keepEnabled() { return !keepButton.disabled && !keepButton.hidden; },
    consoleText: () => Terminal.text(),
    tracks: () => Tracks.entries.map(t => ({ name: t.name, bytes: Array.from(t.bytes), backup: t.backup ? Array.from(t.backup.bytes) : null })),
    get tracksLoaded() { return Tracks.loaded; },
    downloadName,
  };

  // The field is focused by the first question (updateState).
  start(null, true);
  afterFirstFrame(() => Canvas.fill());
})();
