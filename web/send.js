  // ---- "Send to TI-92" beside each track in the page's list: over WebUSB
  // to a SilverLink (TI-GRAPH LINK USB), with the project's own sender
  // (link/, through web/LinkWeb.cpp in the program's wasm) speaking the
  // calculator's link protocol.  Where the browser has no WebUSB, one
  // sentence says which browsers can send.  The list hands it each entry,
  // { name, bytes }, with the entry's actions to add its button to.
  const SilverLink = { vendorId: 0x0451, productId: 0xE001 };
  const Configuration = 1, Interface = 0, EndpointOut = 2, EndpointIn = 1;
  const PacketIn = 32;     // the SilverLink's IN endpoint gives 32-byte packets
  const PieceOut = 1024;   // the progress bar moves after each piece this long
  const Calculators = [['92', 'TI-92', 0], ['92p', 'TI-92 Plus', 1], ['v200', 'Voyage 200', 1]];

  const Link = {
    usb: 'usb' in navigator && !!navigator.usb,
    busy: false,      // one send at a time
    module: null,
    noteShown: false,
    // An instance of the program of its own that never runs the editor: a
    // send needs no run, and goes on whatever a run does meanwhile.
    sender() {
      if (!this.module) {
        this.module = createProgram({
          noInitialRun: true, print: text => console.log(text), printErr: text => console.log(text),
        });
      }
      return this.module;
    },
  };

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
    const M = await Link.sender();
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
    let outcome = LinkOutcomes.Sending;
    await flush(M._LinkWebStart(plus, LinkWaitMs));
    let pending = null;  // one IN transfer at a time, kept across waits
    while (outcome === LinkOutcomes.Sending) {
      if (!pending) {
        pending = device.transferIn(EndpointIn, PacketIn);
        // A transfer still waiting when the send ends is cancelled by close(): not an error.
        pending.catch(() => {});
      }
      let timer;
      const timeout = new Promise(resolve => { timer = setTimeout(() => resolve(null), LinkWaitMs); });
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
      for (let at = 0; at < data.length && outcome === LinkOutcomes.Sending; at += M._LinkWebInCapacity()) {
        const piece = data.subarray(at, Math.min(at + M._LinkWebInCapacity(), data.length));
        M.HEAPU8.set(piece, M._LinkWebIn());
        outcome = M._LinkWebReceive(piece.length);
        const count = M._LinkWebOutCount();
        if (count > 0) await flush(count);
      }
    }
    return { outcome, text: M.UTF8ToString(M._LinkWebOutcomeText(outcome)) };
  }

  async function send(item, entry, listed, choice, button, bar, line) {
    if (Link.busy) return;
    const name = entry.name;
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
    Link.busy = true;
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
      // Asked once the cable is ours: the track may have been replaced in,
      // or removed from, the list while the cable was being chosen.
      if (!listed()) throw new Aborted('the track is no longer in the list');
      const bytes = entry.bytes;
      const result = await sendOver(device, bytes, plus, share => { bar.value = share; });
      if (result.outcome === LinkOutcomes.Sent) {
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
      Link.busy = false;
      button.disabled = false;
      bar.hidden = true;
    }
  }

  function explain(list) {
    if (Link.noteShown) return;
    Link.noteShown = true;
    const note = document.createElement('p');
    note.id = 'send-note';
    note.textContent = 'Sending a track to a TI-92 over a SilverLink cable needs WebUSB: Chrome, Edge or ' +
      'Opera on a computer or a Chromebook can; Firefox and Safari cannot (download the file and use ' +
      'velmora-tracksend instead).';
    list.after(note);
  }

  // The send button for `entry` into `actions`, an element of the list's
  // entry; `listed()` says whether the entry is still in the list.
  const Send = {
    addTo(actions, entry, listed) {
      if (!Link.usb) {
        explain(Tracks.shown);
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
      actions.append(box);
      // requestDevice must come within the click, so nothing is awaited
      // before it; whether the entry is still listed is asked after it.
      button.addEventListener('click', () => send(actions.closest('li'), entry, listed, choice, button, bar, line));
    },
  };
