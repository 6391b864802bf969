// A pass-through on the origin the program was built for, in front of the service simulator
// (which listens on a port of its own). It can grow the demo archive to `size` entries (copies of
// the simulator's broadcasts under ids of their own, numbered in their subtitles), and it can
// serve the HD files of chosen broadcasts itself as sparse files of `largeFileBytes` each, so that
// downloads run long enough for their set-up not to count. Everything else goes to the simulator
// as it is, with a copy's id turned back into its original's.
import { once } from "node:events";
import { createReadStream, existsSync, mkdtempSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { stat } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";

const COPY_STEP = 100_000_000;
const LARGE_FILES = "/bench-files/";
// The archive's last answer, byte for byte, to any origin: what the page fetches itself as the
// floor of a reload.
const FLOOR_ARCHIVE = "/bench-floor/archived_broadcasts.json";

function grow(broadcasts, size) {
  const grown = [];
  for (let copy = 0; grown.length < size; copy++)
    for (const original of broadcasts) {
      if (grown.length === size) break;
      if (copy === 0) {
        grown.push(original);
        continue;
      }
      const subtitle = `${original.subtitle ?? "Folge"} ${copy + 1}`;
      grown.push({ ...original, id: original.id + copy * COPY_STEP, subtitle });
    }
  return grown;
}

const fileName = (url) => decodeURIComponent(new URL(url).pathname.split("/").at(-1));

export class BenchService {
  // upstream: the simulator's origin. largeFileIDs: broadcasts whose HD file is served here.
  static async start({ origin, upstream, size, largeFileIDs = [], largeFileBytes = 2 ** 30 }) {
    const ownOrigin = new URL(origin).origin;
    const folder = mkdtempSync(join(tmpdir(), "movra-bench-files-"));
    const service = new BenchService(ownOrigin, folder);
    const server = createServer((request, response) => {
      if (request.url === FLOOR_ARCHIVE) return service.serveFloorArchive(response);
      const served = request.url.startsWith(LARGE_FILES)
        ? service.serveFile(request, response)
        : service.pass(request, response, { upstream, size, largeFileIDs, largeFileBytes });
      void served.catch((error) => response.writeHead(502).end(String(error)));
    });
    server.listen(Number(new URL(origin).port), "127.0.0.1");
    await once(server, "listening");
    service.server = server;
    return service;
  }

  constructor(origin, folder) {
    this.origin = origin;
    this.folder = folder;
  }

  get floorArchiveURL() {
    return this.origin + FLOOR_ARCHIVE;
  }

  serveFloorArchive(response) {
    const headers = { "content-type": "application/json", "access-control-allow-origin": "*" };
    if (!this.lastArchive) return void response.writeHead(404, headers).end();
    response.writeHead(200, { ...headers, "content-length": this.lastArchive.length });
    response.end(this.lastArchive);
  }

  // A large file's URL as the archive gives it to the program and to curl.
  largeFileURL(name) {
    return `${this.origin}${LARGE_FILES}${encodeURIComponent(name)}`;
  }

  async pass(request, response, { upstream, size, largeFileIDs, largeFileBytes }) {
    const path = request.url.replace(/\/(\d{9,})(?=[/.])/g, (_, id) => `/${Number(id) % COPY_STEP}`);
    const body = ["GET", "HEAD"].includes(request.method) ? undefined : await collect(request);
    const headers = { ...request.headers };
    delete headers.host;
    const answer = await fetch(upstream + path, { method: request.method, headers, body, redirect: "manual" });
    let bytes = Buffer.from(await answer.arrayBuffer());
    const type = answer.headers.get("content-type") ?? "";
    if (type.includes("json") && bytes.length > 0) {
      const text = bytes.toString("utf8").replaceAll(upstream, this.origin);
      const archive = path.startsWith("/app_api/v1/archived_broadcasts.json") && answer.ok;
      bytes = archive ? this.grownArchive(text, { size, largeFileIDs, largeFileBytes }) : Buffer.from(text);
    }
    const out = {};
    for (const [name, value] of answer.headers)
      if (!["content-length", "content-encoding", "transfer-encoding", "connection"].includes(name)) out[name] = value;
    response.writeHead(answer.status, { ...out, "content-length": bytes.length });
    response.end(bytes);
  }

  // The same answer grown again comes from memory: at 50,000 entries growing it takes longer than
  // the program's whole reload, and the floor gets it from memory too.
  grownArchive(text, { size, largeFileIDs, largeFileBytes }) {
    if (this.grownFrom === text) return this.lastArchive;
    let broadcasts = JSON.parse(text).archived_broadcasts;
    if (size) broadcasts = grow(broadcasts, size);
    for (const entry of broadcasts.filter((candidate) => largeFileIDs.includes(candidate.id)))
      for (const file of entry.files.filter((candidate) => candidate.quality === "hd")) {
        this.makeFile(fileName(file.file), largeFileBytes);
        file.file = this.largeFileURL(fileName(file.file));
      }
    this.grownFrom = text;
    this.lastArchive = Buffer.from(JSON.stringify({ archived_broadcasts: broadcasts }));
    return this.lastArchive;
  }

  // Sparse: reading it touches no disk, so the figures are the clients' own. Made once, so that
  // a reload of the archive never cuts a file short under a running download.
  makeFile(name, bytes) {
    const path = join(this.folder, name);
    if (existsSync(path)) return;
    writeFileSync(path, "");
    truncateSync(path, bytes);
  }

  async serveFile(request, response) {
    const name = decodeURIComponent(request.url.slice(LARGE_FILES.length).split("?")[0]);
    const path = join(this.folder, name.replaceAll("/", "_"));
    const { size } = await stat(path);
    const range = /^bytes=(\d+)-$/.exec(request.headers.range ?? "");
    const from = range ? Number(range[1]) : 0;
    if (from > size) return void response.writeHead(416, { "content-range": `bytes */${size}` }).end();
    const headers = { "content-type": "video/mp4", "content-length": size - from, "accept-ranges": "bytes" };
    if (range) headers["content-range"] = `bytes ${from}-${size - 1}/${size}`;
    response.writeHead(range ? 206 : 200, headers);
    if (request.method === "HEAD" || from === size) return void response.end();
    const stream = createReadStream(path, { start: from, highWaterMark: 1 << 20 });
    stream.pipe(response);
    await once(stream, "close");
  }

  async stop() {
    this.server.close();
    this.server.closeAllConnections();
    rmSync(this.folder, { recursive: true, force: true });
  }
}

function collect(stream) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    stream.on("data", (chunk) => chunks.push(chunk));
    stream.on("end", () => resolve(Buffer.concat(chunks)));
    stream.on("error", reject);
  });
}
