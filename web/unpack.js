// The one-file page's program: the served script (velmora-trackedit.js) is
// inlined before this, and its wasm is here, deflated and in base64 (a
// quarter of the size of plain base64 once the page is compressed), in the
// place of the "<packed program>" text (web/pack.mjs, web/assemble.cmake).
// It is unpacked once, when the first instance is created, and every
// instance (the inspector's, each run's, the sender's) is handed the same
// bytes: createVelmoraTrackEdit takes the same options as on the served page.
(function () {
  'use strict';
  const packed = '<packed program>';
  let unpacked = null;

  function program() {
    if (!unpacked) {
      unpacked = Promise.resolve().then(() => {
        if (typeof DecompressionStream !== 'function') {
          throw new Error('this browser cannot unpack the editor, which needs DecompressionStream ' +
            '(Chrome or Edge 80, Firefox 113, Safari 16.4 and later have it: update the browser, or use the served page)');
        }
        const text = atob(packed);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
        return new Response(stream).arrayBuffer();
      });
    }
    return unpacked;
  }

  const create = createVelmoraTrackEdit;  // eslint-disable-line no-undef
  createVelmoraTrackEdit = (options = {}) => program().then(binary => {  // eslint-disable-line no-global-assign
    options.wasmBinary = binary;
    return create(options);
  });
})();
