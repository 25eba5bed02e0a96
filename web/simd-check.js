// The program is built for wasm SIMD, which every current browser has.  A
// browser without it cannot compile the program and the run is aborted;
// the page then says why instead of only passing on the compiler's words.
(function () {
  // The smallest module that uses a SIMD instruction (i8x16.popcnt of a
  // splat): valid exactly where wasm SIMD is.
  var probe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
    65, 0, 253, 15, 253, 98, 11]);
  if (typeof WebAssembly === 'object' && WebAssembly.validate(probe)) return;
  var pageAbort = Module['onAbort'];
  Module['onAbort'] = function (what) {
    if (pageAbort) pageAbort('this browser has no WebAssembly SIMD, which the editor needs ' +
      '(every current browser has it: update the browser, or turn SIMD back on) [' + what + ']');
  };
})();
