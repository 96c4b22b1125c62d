#!/usr/bin/env node
// Serves a folder on 127.0.0.1 as a plain static host would: gzip for what compresses, the
// wasm MIME type, no caching beyond revalidation. `make serve-web` runs it on build/web.
//   node tools/serve-web.mjs [FOLDER] [PORT]      (PORT 0: any free port; the URL is printed)
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {createHash} from 'node:crypto';
import {gzipSync} from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm', '.png': 'image/png', '.wav': 'audio/wav',
  '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8', '.metrics': 'text/plain; charset=utf-8',
};
// PNG is compressed already; everything else is worth gzip.
const COMPRESS = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm',
  '.wav', '.ttf', '.txt', '.metrics']);

// `extra` maps paths ("/settings.txt") to contents served as if they were files of the folder,
// looked up at each request: a test changes what the site holds without touching the build.
export function serve(folder, port = 0, host = '127.0.0.1', extra = new Map()) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    try {
      let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      if (path.endsWith('/')) path += 'index.html';
      // Only files inside the folder: a path that climbs out is not found.
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) throw new Error('outside');
      let body;
      if (extra.has(path)) {
        body = Buffer.from(extra.get(path));
      } else {
        if (!(await stat(file)).isFile()) throw new Error('not a file');
        body = await readFile(file);
      }
      const ext = extname(file);
      // Revalidation by ETag, as static hosts do: the service worker's install then costs a
      // 304 for what the page has just downloaded.
      const tag = '"' + createHash('sha1').update(body).digest('hex') + '"';
      const headers = {'Content-Type': TYPES[ext] || 'application/octet-stream',
        'Cache-Control': 'no-cache', ETag: tag};
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
      if (COMPRESS.has(ext) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        body = gzipSync(body, {level: 9});
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      server.bytesSent = (server.bytesSent || 0) + body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found');
    }
  });
  return new Promise((done) => server.listen(port, host, () => done(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const server = await serve(process.argv[2] || 'build/web', Number(process.argv[3] || 8000));
  console.log(`Serving on http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
