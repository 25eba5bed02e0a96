  // ---- One run of the program: the object the program's host talks to.
  class Run {
    // `opened`: the name and bytes of the track the run starts from, or null.
    constructor(opened) {
      this.opened = opened;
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
      this.asked = false;      // the program has waited for an answer (an opened track was taken)
      // The buttons last handed over, for Undo and Keep markers: none until
      // the first pointer event, which hands them over whatever they are.
      this.lastButtons = null;
      this.module = null;
      this.frame = null;       // the ImageData over the frame in the program's memory
      // The first question shown before the program has started: `early`
      // until the program reads it, `ahead` (an AheadText) while the
      // program has not written it all (its own bytes are not shown twice).
      this.early = false;
      this.ahead = null;
    }

    // Shows the program's console up to its first read before the program
    // is there; what is typed meanwhile waits for it in consoleBytes.
    showAhead(text) {
      this.early = true;
      this.ahead = new AheadText(text);
      Terminal.write(this.ahead.bytes);
    }
    // The program's bytes past those shown ahead of it.  Where the two
    // differ, or the program reads or ends before it has written them all,
    // the program's own text replaces what was shown.
    pastAhead(bytes) {
      const rest = this.ahead.past(bytes);
      if (this.ahead.done) this.ahead = null;
      else if (rest.length) this.dropAhead();
      return rest;
    }
    dropAhead() {
      if (!this.ahead) return;
      const written = this.ahead.written;
      this.ahead = null;
      this.early = false;
      if (this !== Runs.current) return;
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
      if (this === Runs.current && bytes.length) Terminal.write(bytes);
    }
    // The frame lies in the program's memory, `rows` rows from `top` new.
    showFrame(rgba, width, height, top, rows) {
      if (this !== Runs.current) return;
      // Put on the canvas straight from there, without a copy: the view is
      // made anew only when the memory has grown (the old one is then empty).
      if (!this.frame || this.frame.data.buffer !== rgba.buffer || this.frame.data.byteOffset !== rgba.byteOffset) {
        this.frame = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
      }
      if (rows > 0) Canvas.draw(this.frame, 0, 0, 0, top, width, rows);
      if (!this.firstFrameAt) {
        // The time the frame reaches the screen: the next animation frame.
        requestAnimationFrame(() => {
          this.firstFrameAt = performance.now();
        });
      }
    }
    display(open) {
      this.displayOpen = open;
      if (this !== Runs.current) return;
      document.body.classList.toggle('display-open', open);
      // Once the display has closed, its steps' titles no longer apply: the
      // title goes back to the one in force when it opened.
      // The picture stays as it was last shown until the run's end puts the
      // finished track there.
      if (open) this.titleAtOpen = titleLine.textContent;
      else if (this.titleAtOpen) this.title(this.titleAtOpen);
      if (open) {
        Inspector.hide();
        Answer.reset();
        Canvas.clear();  // until the program's first frame
      }
      updateState();
    }
    keysWanted(wanted) {
      this.wantsKeys = wanted;
      if (this === Runs.current) updateState();
    }
    title(text) {
      if (this !== Runs.current) return;
      titleLine.textContent = pageTitle(text);
      // The tab's title follows once the program sleeps: the display's
      // opening sets two titles in a row, and the tab's is the slow one to
      // set.
      if (this.tabTitleDue) return;
      this.tabTitleDue = true;
      queueMicrotask(() => {
        this.tabTitleDue = false;
        if (this === Runs.current) document.title = titleLine.textContent;
      });
    }
    // What Undo and Keep markers can do now.
    actions(actions) {
      if (this !== Runs.current) return;
      undoButton.disabled = !(actions & ActionUndo);
      keepButton.disabled = !(actions & ActionKeep);
    }
    reading(reading) {
      if (reading) {
        if (!this.firstReadAt) this.firstReadAt = performance.now();
        this.dropAhead();
        this.early = false;
        this.asked = true;
      }
      this.isReading = reading;
      if (this === Runs.current) updateState();
    }
    awaiting(waiting) {
      if (waiting) this.asked = true;
      this.isAwaiting = waiting;
      if (this === Runs.current) updateState();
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
      if (this !== Runs.current) return;
      document.body.classList.remove('display-open');
      // Ended on the display (Stop, Ctrl+Break, an error): the step's title
      // no longer applies.
      if (wasOpen && this.titleAtOpen) this.title(this.titleAtOpen);
      Canvas.clear();
      stopButton.disabled = true;
      undoButton.disabled = keepButton.disabled = true;
      if (status === 2 && this.opened && !this.asked) {
        statusLine.textContent = this.opened.name + ' cannot be opened: it is not a sound track (see the message above).';
      } else if (status === 0) {
        const made = this.madeTrack();
        if (made) {
          Tracks.offer(made.name, made.bytes);
          statusLine.textContent = made.name + ' is written (' + made.bytes.length +
            ' bytes) and offered as the download ' + downloadName(made.name) + '.';
          Inspector.inspect(made.name, made.bytes).then(seen => {
            if (this === Runs.current) Inspector.show(seen, true);
          });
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
        if (this !== Runs.current || this.ended) return;  // an abandoned run sleeps for good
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
    // Enter at a question.
    enter() {
      this.answeredAt = performance.now();
      this.type([0x0A]);
    }
    // The buttons held now, from the pointer.
    press(buttons) {
      this.lastButtons = buttons;
      this.post([EventButtons, buttons, 0, 0]);
    }
    // The program, once it is there.
    started(module) {
      this.module = module;
      if (this === Runs.current) updateState();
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
        Terminal.write(characterEncoder.encode('\n' + String(e) + '\n'));
        this.end(-1);
      }
    }
  }

  // The run the page shows and takes input for (a new run abandons the one
  // before), and how many have started.
  const Runs = {
    current: null,
    count: 0,
    // Whether the current run's display is open.
    displayOpen() {
      return Boolean(this.current && this.current.displayOpen);
    },
    // Whether what the user types now goes to the current run: once its
    // program is there, and while its first question is shown ahead of it
    // (kept until the program reads it).
    takesInput() {
      const run = this.current;
      return Boolean(run && !run.ended && (run.module || run.early));
    },
  };

  function updateState() {
    const run = Runs.current;
    const state = pageState(run);
    document.body.dataset.state = state;
    if (document.body.classList.contains('reading') !== (state === 'question')) {
      document.body.classList.toggle('reading', state === 'question');
      CursorBlink.restart(state === 'question');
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
      const question = questionFor(Terminal.lastLine());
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

  // A run that starts from an opened track: `opened` is its name and bytes.
  // The page's first run shows its first question at once (`ahead`), and
  // its program is started after that has been drawn.
  function start(opened = null, ahead = false) {
    const before = Runs.current;
    if (before && !before.ended) before.ended = true;  // abandoned: it never wakes again
    const run = new Run(opened);
    Runs.current = run;
    Runs.count++;
    Terminal.clear();
    Canvas.clear();
    Answer.reset();
    Inspector.hide();
    document.body.classList.remove('display-open');
    titleLine.textContent = document.title = ProgramTitle;
    statusLine.textContent = 'Loading…';
    stopButton.disabled = false;
    undoButton.disabled = keepButton.disabled = true;
    keepButton.hidden = !opened;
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
        if (run === Runs.current) Terminal.write(characterEncoder.encode(closingLine(text, name => Tracks.has(name)) + '\n'));
      },
      onAbort: what => run.failed(new Error('the program aborted: ' + what)),
    };
    // A fresh instance for every run: the program's state is one run's.
    const create = () => {
      if (run.ended) return;  // abandoned before it started
      createProgram(options).then(module => run.started(module), e => run.failed(e));
    };
    if (run.early) afterFirstFrame(create);
    else create();
  }

