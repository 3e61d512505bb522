// Loaded into Node before the web build's command: caps the WebAssembly memory that the
// program may grow to at BRINDLE_MEMORY_LIMIT bytes.
'use strict';
const limit = Number(process.env.BRINDLE_MEMORY_LIMIT);
if (limit > 0) {
  const pages = Math.floor(limit / 65536);
  const Memory = WebAssembly.Memory;
  WebAssembly.Memory = function (descriptor) {
    return new Memory({ ...descriptor, maximum: Math.min(descriptor.maximum ?? pages, pages) });
  };
  WebAssembly.Memory.prototype = Memory.prototype;
}
