  // ---- The inspector: an instance of the program that never runs the
  // editor, whose reader, checks and picture are velmora-trackinfo's
  // (web/Inspect.cpp).  Its display is its own, drawn for nobody else.  And
  // the result pane, where a track is shown as it sees it.
  const quietPage = {
    takeEvents: () => 0, takeConsole: () => 0, write() {}, showFrame() {}, display() {}, title() {},
    reading() {}, awaiting() {}, end() {}, keysWanted() {}, wait() {},
  };
  const Inspector = {
    // Made at its first use, so that loading the page makes only the run's
    // instance.
    ready: null,
    result: document.getElementById('result'),
    picture: document.getElementById('result-picture'),
    text: document.getElementById('result-text'),

    program() {
      if (!this.ready) {
        this.ready = createProgram({
          noInitialRun: true,
          page: quietPage,
          print: text => console.log(text),
          printErr: text => console.log(text),
        });
      }
      return this.ready;
    },

    // What it makes of `bytes` named `name`: { sound, warnings, report (its
    // text), picture (ImageData of the area, or null) }.
    async inspect(name, bytes) {
      const m = await this.program();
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
    },

    // The track's picture in the result pane and, `onDisplay`, on the
    // display (black around it, as the editor's display left it), its
    // summary beside it.
    show(seen, onDisplay) {
      this.result.hidden = false;
      this.result.classList.toggle('faulty', !seen.sound);
      this.text.textContent = seen.sound ? seen.report
        : seen.report + 'This is not a Velmora track: nothing of it can be shown.';
      this.picture.hidden = !seen.picture;
      if (seen.picture) {
        this.picture.width = seen.picture.width;
        this.picture.height = seen.picture.height;
        this.picture.getContext('2d').putImageData(seen.picture, 0, 0);
        if (onDisplay) {
          Canvas.clear();
          Canvas.draw(seen.picture, 0, 0);
        }
      }
    },
    hide() {
      this.result.hidden = true;
    },
  };
