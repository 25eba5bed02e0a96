// A small static file server for build-web/ on 127.0.0.1: `make serve` runs
// it (port from PORT, or a free one), and the browser tests start it on a
// free port and stop it themselves.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Names a browser asks for by itself, and the file that answers them.
const Aliases = { '/favicon.ico': '/velmora-trackedit.svg' };

// Serves `folder`; resolves to { server, url } once listening.
export function serve(folder, port = 0) {
  const root = path.resolve(folder);
  // Every request gets an answer and none can end the server: a name that
  // cannot be decoded, holds a NUL or leaves the folder is refused, and a
  // failure while answering is a 500.
  const server = http.createServer((request, response) => {
    try {
      answer(request, response);
    } catch (error) {
      if (!response.headersSent) response.writeHead(500, { 'Content-Type': 'text/plain' });
      response.end('server error\n');
    }
  });
  server.on('clientError', (error, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  function answer(request, response) {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (name.includes('\0')) {
      response.writeHead(400).end();
      return;
    }
    name = Aliases[name] || name;
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(data);
    });
  }
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] || 'build-web';
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`${folder}/index.html is missing: run make web first`);
    process.exit(1);
  }
  const { url } = await serve(folder, Number(process.env.PORT || 0));
  console.log(`serving ${folder} at ${url} (the one-file page: ${url}velmora-trackedit.html); Ctrl+C stops`);
}
