  // ---- The user's input for the run: the answer field, keys, pasted
  // text and the pointer.  What a key is for the program (isCtrlBreak,
  // printable, queueRecord, characterRecord) and the answer's edits
  // (answerChars, answerEdit) are the core's.

  // ---- The answer field.  At a question the answer is edited in a real
  // field (a touch screen brings up its keyboard for it, an input method
  // composes into it), and the console gets the same bytes as typed keys:
  // every change of the field is sent as the rub-outs and characters that
  // turn the console's line into the field's text, and Enter ends the line.
  // Keys typed elsewhere on the page edit the field the same way.
  const Answer = {
    form: document.getElementById('answer'),
    sent: [],  // the characters the console's line holds from the field

    reset() {
      keySink.value = '';
      this.sent = [];
    },
    // The run it goes to now, or null.
    run() {
      const run = Runs.current;
      return Runs.takesInput() && !run.displayOpen ? run : null;
    },
    send() {
      const run = this.run();
      if (!run) return;
      const now = answerChars(keySink.value);
      if (now.join('') !== keySink.value) keySink.value = now.join('');
      const bytes = answerEdit(this.sent, now);
      this.sent = now;
      if (bytes.length) run.type(bytes);
    },
    enter() {
      const run = this.run();
      if (!run) return;
      this.send();
      run.enter();
      this.reset();
    },
    escape() {
      const run = this.run();
      if (!run) return;
      this.reset();
      run.type([0x1B]);
    },
  };

  keySink.addEventListener('input', e => {
    if (!e.isComposing) Answer.send();
  });
  keySink.addEventListener('compositionend', () => Answer.send());
  Answer.form.addEventListener('submit', e => {
    e.preventDefault();
    Answer.enter();
    keySink.focus({ preventScroll: true });
  });

  document.addEventListener('keydown', e => {
    const run = Runs.current;
    if (!Runs.takesInput()) return;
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
      Answer.enter();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      Answer.escape();
    } else if (e.target !== keySink) {
      // A key typed elsewhere on the page edits the answer too.
      const c = printable(e);
      if (c === null && e.key !== 'Backspace') return;
      e.preventDefault();
      keySink.value = c === null ? Array.from(keySink.value).slice(0, -1).join('') : keySink.value + c;
      Answer.send();
    }
  });

  // Text typed as it is: at a question into the answer (a line break ends
  // it), on the display as keys.
  function typeText(text) {
    const run = Runs.current;
    if (!Runs.takesInput()) return;
    for (const c of text.replace(/\r\n?/g, '\n')) {
      if (run.displayOpen) {
        run.post(c === '\n' ? [EventCharacter, 1, ControlKeys.Enter, 0] : characterRecord(c));
      } else if (c === '\n') {
        Answer.enter();
      } else if (c >= ' ') {
        keySink.value += c;
        Answer.send();
      }
    }
  }

  // At a question the answer field has the focus, unless the user has put
  // it on a button or a link; on the display nothing needs it (and a touch
  // screen's keyboard would cover the picture).
  function focusSink() {
    const run = Runs.current;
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
    if (!Runs.takesInput()) return;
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
  const touches = new Map();  // the fingers down, by pointer: where each came down
  function pointer(e) {
    if (!Runs.displayOpen()) return;
    const run = Runs.current;
    const point = Canvas.point(e);
    if (point) run.post([EventPointer, point[0], point[1], 0]);
    if (e.type !== 'pointermove' || e.buttons !== run.lastButtons) run.press(e.buttons & 7);
  }
  const screen = Canvas.place;
  screen.addEventListener('pointerdown', e => {
    if (!Runs.displayOpen()) return;
    if (e.pointerType === 'touch') {
      touches.set(e.pointerId, { x: e.clientX, y: e.clientY, point: Canvas.point(e) });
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
    if (!touch || !touch.point || !Runs.displayOpen() || touches.size) return;
    const run = Runs.current;
    run.post([EventPointer, touch.point[0], touch.point[1], 0]);
    run.post([EventButtons, 1, 0, 0]);
    run.post([EventButtons, 0, 0, 0]);
  });
  screen.addEventListener('pointercancel', e => {
    if (e.pointerType === 'touch') touches.delete(e.pointerId);
    else pointer(e);
  });
  screen.addEventListener('contextmenu', e => e.preventDefault());

