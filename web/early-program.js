// The served page's head: the program's wasm fetched and compiled at once,
// while the browser reads and lays out the rest of the page.  web/page.js
// makes every instance of the program from this module (velmoraProgram).
// A server that does not give the wasm its type has it compiled from its
// bytes; where compiling fails (a browser without wasm SIMD), each instance
// reports it.
(function () {
  'use strict';
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function' || typeof fetch !== 'function') return;
  const url = '<wasm>';
  const bytes = () => fetch(url, { credentials: 'same-origin' }).then(r => {
    if (!r.ok) throw new Error(url + ': ' + r.status);
    return r.arrayBuffer();
  }).then(b => WebAssembly.compile(b));
  const program = typeof WebAssembly.compileStreaming === 'function'
    ? WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' })).catch(bytes) : bytes();
  program.catch(() => {});  // not a fault of the page's own: each instance says it
  window.velmoraProgram = program;
})();
