  // ---- The console pane: a small terminal (TerminalText in the core) that
  // takes text as the console writes it, drawn once a frame at most, with a
  // cursor that blinks while a question waits.
  const Terminal = {
    pane: document.getElementById('console'),
    shown: document.getElementById('console-text'),
    model: new TerminalText(),
    pending: false,  // a drawing is due at the next animation frame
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
    // The line the cursor is on, where a question's prompt stands.
    lastLine() {
      return this.model.lines[this.model.lines.length - 1];
    },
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
      this.shown.replaceChildren(document.createTextNode(before), cursor, document.createTextNode(after));
      if (document.body.classList.contains('reading')) CursorBlink.restart(true);
      this.pane.scrollTop = this.pane.scrollHeight;
    },
  };

  // The cursor blinks while a question waits, every half second from a
  // timer, shown at once whenever it moves.  The browser then draws a frame
  // at each change only; an endless CSS animation had it draw every frame,
  // so that the frame after a key waited for the next one.
  const CursorBlinkMs = 500;
  const CursorBlink = {
    timer: 0,
    restart(on) {
      clearInterval(this.timer);
      this.timer = 0;
      const cursor = Terminal.shown.querySelector('.cursor');
      if (cursor) cursor.classList.remove('off');
      if (!on) return;
      this.timer = setInterval(() => {
        const shown = Terminal.shown.querySelector('.cursor');
        if (shown) shown.classList.toggle('off');
      }, CursorBlinkMs);
    },
  };
