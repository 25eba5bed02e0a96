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

  function actionButton(className, text, then) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = className;
    button.textContent = text;
    button.addEventListener('click', then);
    return button;
  }

  const Tracks = {
    entries: [],  // oldest first
    label: document.getElementById('tracks-label'),
    shown: document.getElementById('tracks'),
    empty: document.getElementById('tracks-empty'),
    loaded: null,  // settles once the kept tracks are shown

    has(name) {
      return this.entries.some(t => t.name === name);
    },

    // An entry of the list: its picture, name, size and warnings, and its
    // actions (download, show, remove, the earlier track; and sending it).
    async render(entry) {
      const seen = await Inspector.inspect(entry.name, entry.bytes);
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
      warnings.textContent = reportWarnings(seen.report);
      const actions = document.createElement('div');
      actions.className = 'track-actions';
      actions.append(
        actionButton('track-download', 'Download', () => download(downloadName(entry.name), entry.bytes)),
        actionButton('track-show', 'Show', () => Inspector.show(seen, !Runs.displayOpen())),
        actionButton('track-remove', 'Remove', () => this.remove(entry.name)));
      if (entry.backup) {
        const earlier = actionButton('track-backup', 'Earlier ' + entry.name + '~',
          () => download(downloadName(entry.name) + '~', entry.backup.bytes));
        earlier.title = 'Download the track this one replaced';
        actions.append(earlier);
      }
      Send.addTo(actions, { name: entry.name, bytes: entry.bytes }, () => this.entries.includes(entry));
      about.append(title, warnings, actions);
      item.append(picture, about);
      return item;
    },

    async renderAll() {
      const items = [];
      for (const entry of this.entries) items.push(await this.render(entry));
      this.shown.replaceChildren(...items.reverse());  // the newest on top
      this.empty.hidden = this.entries.length > 0;
    },

    // Keeps a track made here; an earlier one of the name becomes its backup.
    keep(name, bytes) {
      const at = this.entries.findIndex(t => t.name === name);
      const earlier = at >= 0 ? this.entries.splice(at, 1)[0] : null;
      const entry = { name, bytes, savedAt: Date.now(), backup: earlier ? { bytes: earlier.bytes, savedAt: earlier.savedAt } : null };
      this.entries.push(entry);
      Store.change('put', entry);
      this.renderAll();
    },

    remove(name) {
      const at = this.entries.findIndex(t => t.name === name);
      if (at < 0) return;
      this.entries.splice(at, 1);
      Store.change('delete', name);
      this.renderAll();
    },

    // A written track: offered as a download at once, and kept.
    offer(name, bytes) {
      this.label.hidden = false;
      download(downloadName(name), bytes);
      this.keep(name, bytes);
    },

    load() {
      return Store.all().then(list => {
        list.sort((a, b) => a.savedAt - b.savedAt);
        for (const entry of list) {
          if (!this.has(entry.name)) this.entries.push(entry);
        }
        return this.renderAll();
      });
    },
  };
  Tracks.loaded = Tracks.load();
