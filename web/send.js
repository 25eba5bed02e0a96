// "Send to TI-92" beside each track in the page's list: over WebUSB to a
// SilverLink (TI-GRAPH LINK USB), with the project's own sender (link/,
// through web/LinkWeb.cpp in the program's wasm) speaking the calculator's
// link protocol.  Where the browser has no WebUSB, one sentence says which
// browsers can send.  This script only watches the list (#tracks) that the
// page fills, adding its button to each entry's actions, and reads the
// entries' bytes through the page's window.velmoraPage.tracks(); it touches
// nothing else of the page.
(function () {
  'use strict';

  const SilverLink = { vendorId: 0x0451, productId: 0xE001 };
  const Configuration = 1, Interface = 0, EndpointOut = 2, EndpointIn = 1;
  const PacketIn = 32;     // the SilverLink's IN endpoint gives 32-byte packets
  const PieceOut = 1024;   // the progress bar moves after each piece this long
  const WaitMs = 5000;     // as velmora-tracksend: each answer of the calculator
  const Outcome = { Sending: 0, Sent: 1, Refused: 2 };
  const Calculators = [['92', 'TI-92', 0], ['92p', 'TI-92 Plus', 1], ['v200', 'Voyage 200', 1]];

  const list = document.getElementById('tracks');
  if (!list) return;
  const hasUsb = typeof navigator !== 'undefined' && 'usb' in navigator && !!navigator.usb;
  let busy = false;
  let linkModule = null;

  // An instance of the program of its own that never runs the editor: a send
  // needs no run, and goes on whatever a run does meanwhile.
  function sender() {
    if (!linkModule) {
      linkModule = createVelmoraTrackEdit({  // eslint-disable-line no-undef
        noInitialRun: true, print: text => console.log(text), printErr: text => console.log(text),
      });
    }
    return linkModule;
  }

  // Words for what went wrong, as velmora-tracksend says them where they are the same.
  function usbFailure(e) {
    const name = e && e.name;
    if (name === 'NotFoundError' || name === 'NetworkError' || name === 'AbortError') {
      return 'the SilverLink was unplugged or stopped answering: plug it in again and send once more';
    }
    if (name === 'SecurityError') {
      return 'no permission to use the SilverLink cable: on Linux install the link libraries\' udev rule ' +
        '(through it the cable gets the uaccess tag, for the user at the seat), then unplug the cable and plug it in again';
    }
    if (name === 'InvalidStateError') {
      return 'the SilverLink is in use by another program or tab';
    }
    return 'the SilverLink failed: ' + (e && e.message ? e.message : String(e));
  }

  class Aborted extends Error {}

  // One send of `bytes` through `device`, opened and claimed.
  async function sendOver(device, bytes, plus, show) {
    const M = await sender();
    if (bytes.length > M._LinkWebImageCapacity()) throw new Aborted('this is no track file');
    M.HEAPU8.set(bytes, M._LinkWebImage());
    const fault = M._LinkWebLoad(bytes.length);
    if (fault !== 0) throw new Aborted(M.UTF8ToString(M._LinkWebFaultText(fault)));
    const total = M._LinkWebTotal(plus);
    let done = 0;
    const flush = async count => {
      const start = M._LinkWebOut();
      // Copied out first: the module's memory may be needed again before the transfer ends.
      const out = M.HEAPU8.slice(start, start + count);
      for (let at = 0; at < out.length; at += PieceOut) {
        const piece = out.subarray(at, Math.min(at + PieceOut, out.length));
        const r = await device.transferOut(EndpointOut, piece);
        if (r.status !== 'ok') throw new Aborted('the SilverLink did not take the bytes (' + r.status + ')');
        done = Math.min(total, done + piece.length);
        show(done / total);
      }
    };
    let outcome = Outcome.Sending;
    await flush(M._LinkWebStart(plus, WaitMs));
    let pending = null;  // one IN transfer at a time, kept across waits
    while (outcome === Outcome.Sending) {
      if (!pending) {
        pending = device.transferIn(EndpointIn, PacketIn);
        // A transfer still waiting when the send ends is cancelled by close(): not an error.
        pending.catch(() => {});
      }
      let timer;
      const timeout = new Promise(resolve => { timer = setTimeout(() => resolve(null), WaitMs); });
      const r = await Promise.race([pending, timeout]);
      clearTimeout(timer);
      if (r === null) {
        outcome = M._LinkWebTimedOut();
        break;
      }
      pending = null;
      if (r.status === 'stall') {
        await device.clearHalt('in', EndpointIn);
        continue;
      }
      const data = r.data ? new Uint8Array(r.data.buffer, r.data.byteOffset, r.data.byteLength) : new Uint8Array(0);
      for (let at = 0; at < data.length && outcome === Outcome.Sending; at += M._LinkWebInCapacity()) {
        const piece = data.subarray(at, Math.min(at + M._LinkWebInCapacity(), data.length));
        M.HEAPU8.set(piece, M._LinkWebIn());
        outcome = M._LinkWebReceive(piece.length);
        const count = M._LinkWebOutCount();
        if (count > 0) await flush(count);
      }
    }
    return { outcome, text: M.UTF8ToString(M._LinkWebOutcomeText(outcome)) };
  }

  async function send(item, bytesLater, name, choice, button, bar, line) {
    if (busy) return;
    const [, calcName, plus] = Calculators[choice.selectedIndex] || Calculators[0];
    let device = null;
    try {
      // Asked first, within the click: the browser lets only a click choose a device.
      device = await navigator.usb.requestDevice({ filters: [SilverLink] });
    } catch (e) {
      line.textContent = e && e.name === 'NotFoundError'
        ? 'No SilverLink chosen: plug one in and choose it to send.'
        : name + ' not sent: ' + usbFailure(e);
      return;
    }
    busy = true;
    button.disabled = true;
    bar.hidden = false;
    bar.value = 0;
    line.textContent = 'Sending ' + name + ' to the ' + calcName + '…';
    let claimed = false;
    try {
      await device.open();
      if (!device.configuration || device.configuration.configurationValue !== Configuration) {
        await device.selectConfiguration(Configuration);
      }
      await device.claimInterface(Interface);
      claimed = true;
      const bytes = await bytesLater;
      if (!bytes) throw new Aborted('the track is no longer in the list');
      const result = await sendOver(device, bytes, plus, share => { bar.value = share; });
      if (result.outcome === Outcome.Sent) {
        bar.value = 1;
        line.textContent = 'Sent ' + name + ' to the ' + calcName + '.';
      } else {
        line.textContent = name + ' not sent: ' + result.text;
      }
      item.dataset.sent = String(result.outcome);
    } catch (e) {
      line.textContent = name + ' not sent: ' + (e instanceof Aborted ? e.message : usbFailure(e));
      item.dataset.sent = 'failed';
    } finally {
      // Let go of the cable on every way out, so another send (or program) can have it.
      try { if (claimed) await device.releaseInterface(Interface); } catch (e) { /* unplugged */ }
      try { await device.close(); } catch (e) { /* unplugged */ }
      busy = false;
      button.disabled = false;
      bar.hidden = true;
    }
  }

  let noteShown = false;
  function explain() {
    if (noteShown) return;
    noteShown = true;
    const note = document.createElement('p');
    note.id = 'send-note';
    note.textContent = 'Sending a track to a TI-92 over a SilverLink cable needs WebUSB: Chrome, Edge or ' +
      'Opera on a computer or a Chromebook can; Firefox and Safari cannot (download the file and use ' +
      'velmora-tracksend instead).';
    list.after(note);
  }

  // The track's bytes as the list holds them now (an entry may have been
  // replaced by a newer track of its name since the button was made).
  async function trackBytes(item, name) {
    const page = window.velmoraPage;
    const entry = page && page.tracks ? page.tracks().find(t => t.name === name) : null;
    if (entry) return Uint8Array.from(entry.bytes);
    const link = item.querySelector('a[download]');
    if (link) return new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return null;
  }

  function addButton(item) {
    const link = item.querySelector('a[download]');
    const name = item.dataset.name || (link && link.download);
    if (!name || item.querySelector('.send')) return;
    if (!hasUsb) {
      explain();
      return;
    }
    const box = document.createElement('span');
    box.className = 'send';
    const choice = document.createElement('select');
    choice.setAttribute('aria-label', 'calculator');
    for (const [value, label] of Calculators) choice.add(new Option(label, value));
    // The page gives the keyboard back to its console after every click and
    // takes keys for it; the choice keeps its clicks and keys.
    choice.addEventListener('pointerup', e => e.stopPropagation());
    choice.addEventListener('keydown', e => e.stopPropagation());
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Send to TI-92';
    choice.addEventListener('change', () => {
      button.textContent = 'Send to ' + Calculators[choice.selectedIndex][1];
    });
    const bar = document.createElement('progress');
    bar.max = 1;
    bar.hidden = true;
    const line = document.createElement('span');
    line.className = 'send-status';
    line.setAttribute('role', 'status');
    box.append(button, ' ', choice, ' ', bar, ' ', line);
    // Beside the entry's own actions where the list has them.
    (item.querySelector('.track-actions') || item).append(box);
    button.addEventListener('click', () => {
      // requestDevice must come within the click: the bytes are looked up
      // without waiting, and read after the cable is chosen.
      send(item, trackBytes(item, name).catch(() => null), name, choice, button, bar, line);
    });
  }

  new MutationObserver(records => {
    for (const r of records) for (const node of r.addedNodes) if (node.nodeName === 'LI') addButton(node);
  }).observe(list, { childList: true });
  for (const item of list.children) addButton(item);
})();
