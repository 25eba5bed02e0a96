// The page's parts made small for travel, when the pages are put together
// (web/assemble.cmake):
//   node pack.mjs js IN OUT     the script, shortened by terser: the local
//                               names of the page's functions only; every
//                               property and global name stays as written
//   node pack.mjs css IN OUT    the style without comments and spare blanks
//   node pack.mjs wasm IN OUT   the program's wasm deflated by zopfli (zlib
//                               format, as the browser's
//                               DecompressionStream('deflate') takes it; 6%
//                               smaller than zlib's best) and written in base64
//   node pack.mjs svg IN OUT    the icon as the text of a data: address in a
//                               double-quoted attribute: without its comments
//                               and spare blanks, and only the characters an
//                               address or the attribute cannot hold escaped
// The output depends on the input alone, so that a build gives the same page
// byte for byte every time.
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const [kind, input, output] = process.argv.slice(2);
if (!kind || !input || !output) {
  console.error('usage: node pack.mjs js|css|wasm|svg IN OUT');
  process.exit(2);
}

// Comments and blanks go; quoted strings are kept exactly.  Blanks around
// the braces, colons, semicolons and commas carry no meaning in CSS (the
// style has no selector with a blank before a colon, which would).
function packCss(text) {
  const parts = text.replace(/\/\*[\s\S]*?\*\//g, '').split(/("[^"]*"|'[^']*')/);
  return parts.map((part, i) => i % 2 ? part : part.replace(/\s+/g, ' ')
    .replace(/ ?([{};,]) ?/g, '$1').replace(/: /g, ':').replace(/;}/g, '}'))
    .join('').trim() + '\n';
}

async function packJs(text) {
  const require = createRequire(join(dirname(fileURLToPath(import.meta.url)), 'tools', 'package.json'));
  const { minify } = require('terser');
  const result = await minify(text, {
    ecma: 2020,
    compress: { passes: 2 },
    mangle: true,
    format: { comments: false },
  });
  return result.code + '\n';
}

// The packed bytes are checked to unpack to the wasm before they are used.
function packWasm(file) {
  const zopfli = spawnSync('zopfli', ['--zlib', '--i15', '-c', file], { maxBuffer: 1 << 24 });
  if (zopfli.error) throw new Error(`zopfli: ${zopfli.error.message} (dev/install-deps.sh installs it)`);
  if (zopfli.status !== 0) throw new Error(`zopfli failed: ${zopfli.stderr}`);
  if (!zlib.inflateSync(zopfli.stdout).equals(readFileSync(file))) throw new Error('zopfli\'s output does not unpack to the wasm');
  return zopfli.stdout.toString('base64');
}

function packSvg(text) {
  const shortened = text.replace(/<!--[\s\S]*?-->/g, '').replace(/\s+/g, ' ').replace(/> </g, '><').trim();
  return shortened.replace(/[^A-Za-z0-9 \-_.!~*'()/=:;,+?@$]/g,
    c => [...Buffer.from(c, 'utf8')].map(b => '%' + b.toString(16).padStart(2, '0')).join('')) + '\n';
}

try {
  if (kind === 'js') writeFileSync(output, await packJs(readFileSync(input, 'utf8')));
  else if (kind === 'css') writeFileSync(output, packCss(readFileSync(input, 'utf8')));
  else if (kind === 'wasm') writeFileSync(output, packWasm(input));
  else if (kind === 'svg') writeFileSync(output, packSvg(readFileSync(input, 'utf8')));
  else throw new Error(`unknown kind "${kind}"`);
} catch (e) {
  console.error(`pack.mjs ${kind} ${input}: ${e.message}`);
  process.exit(1);
}
