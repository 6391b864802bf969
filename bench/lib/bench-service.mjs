// The service simulator behind a pass-through that grows the demo archive to `size` entries:
// copies of the simulator's broadcasts under ids of their own, numbered in their subtitles. It
// listens on the origin the program was built for; everything else goes to the simulator as it is,
// with a copy's id turned back into its original's.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { createServer } from "node:http";
import { createInterface } from "node:readline";

const COPY_STEP = 100_000_000;

function grow(answer, size) {
  const originals = answer.archived_broadcasts;
  const grown = [];
  for (let copy = 0; grown.length < size; copy++)
    for (const original of originals) {
      if (grown.length === size) break;
      if (copy === 0) {
        grown.push(original);
        continue;
      }
      const subtitle = `${original.subtitle ?? "Folge"} ${copy + 1}`;
      grown.push({ ...original, id: original.id + copy * COPY_STEP, subtitle });
    }
  return { archived_broadcasts: grown };
}

export class InflatedService {
  static async start({ origin, binary, apiKey, size }) {
    const simulator = spawn(binary, ["--port", "0", "--api-key", apiKey], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    const [line] = await once(createInterface({ input: simulator.stdout }), "line");
    const upstream = line.slice("listening on ".length);
    const ownOrigin = new URL(origin).origin;
    const server = createServer((request, response) => {
      void pass(request, response).catch((error) => {
        response.writeHead(502).end(String(error));
      });
    });
    const pass = async (request, response) => {
      const path = request.url.replace(/\/(\d{9,})(?=[/.])/g, (_, id) => `/${Number(id) % COPY_STEP}`);
      const body = ["GET", "HEAD"].includes(request.method) ? undefined : await collect(request);
      const headers = { ...request.headers };
      delete headers.host;
      const answer = await fetch(upstream + path, { method: request.method, headers, body, redirect: "manual" });
      let bytes = Buffer.from(await answer.arrayBuffer());
      const type = answer.headers.get("content-type") ?? "";
      if (type.includes("json") && bytes.length > 0) {
        let text = bytes.toString("utf8").replaceAll(upstream, ownOrigin);
        if (path.startsWith("/app_api/v1/archived_broadcasts.json") && answer.ok)
          text = JSON.stringify(grow(JSON.parse(text), size));
        bytes = Buffer.from(text);
      }
      const out = {};
      for (const [name, value] of answer.headers)
        if (!["content-length", "content-encoding", "transfer-encoding", "connection"].includes(name)) out[name] = value;
      response.writeHead(answer.status, { ...out, "content-length": bytes.length });
      response.end(bytes);
    };
    server.listen(Number(new URL(origin).port), "127.0.0.1");
    await once(server, "listening");
    return new InflatedService(simulator, server, upstream);
  }

  constructor(simulator, server, upstream) {
    this.simulator = simulator;
    this.server = server;
    this.upstream = upstream;
  }

  async stop() {
    this.server.close();
    const exited = once(this.simulator, "exit");
    this.simulator.kill("SIGTERM");
    await exited;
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
