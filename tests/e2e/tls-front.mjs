// A TLS server on loopback in front of the service simulator, for a program built for an https
// service origin: nginx with a certificate for localhost, made for the run from the build's test
// root (its key lies beside it as root.key), passing every request on as it comes. Unbuffered, so
// that a throttled or cut answer reaches the program as the simulator sends it.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

function reachable(port) {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1");
    socket.on("connect", () => {
      socket.end();
      resolve(true);
    });
    socket.on("error", () => resolve(false));
  });
}

// A server certificate for localhost signed by the test root.
function makeCertificate(folder, rootCert) {
  const rootKey = join(dirname(rootCert), "root.key");
  assert.ok(existsSync(rootKey), `the test root's key lies beside it as ${rootKey}`);
  const [key, request, extensions, certificate] = ["key", "csr", "ext", "pem"].map((ending) =>
    join(folder, `localhost.${ending}`),
  );
  const openssl = (...args) => execFileSync("openssl", args, { stdio: "ignore" });
  openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", key, "-out", request);
  writeFileSync(
    extensions,
    ["subjectAltName=DNS:localhost", "extendedKeyUsage=serverAuth", "basicConstraints=critical,CA:FALSE", ""].join("\n"),
  );
  openssl("x509", "-req", "-in", request, "-CA", rootCert, "-CAkey", rootKey, "-CAcreateserial",
    "-CAserial", join(folder, "root.srl"), "-days", "2", "-extfile", extensions, "-out", certificate);
  return { key, certificate };
}

function configuration(folder, port, upstream, { key, certificate }) {
  const temp = ["client_body", "proxy", "fastcgi", "uwsgi", "scgi"]
    .map((name) => `  ${name}_temp_path ${folder};`)
    .join("\n");
  // One process, as the calling user: worker processes would run as another one.
  return `daemon off; master_process off; pid ${folder}/nginx.pid; error_log ${folder}/error.log;
events { worker_connections 256; }
http {
  access_log ${folder}/access.log;
${temp}
  server {
    listen 127.0.0.1:${port} ssl;
    ssl_certificate ${certificate};
    ssl_certificate_key ${key};
    location / {
      proxy_pass ${upstream};
      proxy_http_version 1.1;
      proxy_set_header Host $http_host;
      proxy_set_header Connection "";
      proxy_buffering off;
      proxy_request_buffering off;
      proxy_read_timeout 300s;
    }
  }
}
`;
}

export class TlsFront {
  // Listens on 127.0.0.1:`port` (the port the program was built for, which another test run may
  // hold for a while) and passes requests on to `upstream` (an http origin).
  static async start({ port, upstream, rootCert = process.env.MOVRA_TEST_ROOT_CERT }) {
    assert.ok(rootCert, "MOVRA_TEST_ROOT_CERT names the build's test root");
    const folder = mkdtempSync(join(tmpdir(), "movra-tls-front-"));
    try {
      const certificate = makeCertificate(folder, rootCert);
      writeFileSync(join(folder, "nginx.conf"), configuration(folder, port, upstream, certificate));
      const nginx = process.env.MOVRA_NGINX ?? "nginx";
      const deadline = Date.now() + 120000;
      for (;;) {
        const child = spawn(nginx, ["-c", join(folder, "nginx.conf"), "-e", join(folder, "error.log")], {
          stdio: "ignore",
        });
        const exited = once(child, "exit");
        // nginx writes its pid file once it holds the port; until then a server that answers
        // there may be another run's.
        for (let i = 0; i < 100 && child.exitCode === null; i++) {
          if (existsSync(join(folder, "nginx.pid")) && (await reachable(port)))
            return new TlsFront(child, exited, folder);
          await sleep(100);
        }
        if (child.exitCode === null) {
          child.kill();
          await exited;
          throw new Error(`nginx started but does not listen on port ${port}`);
        }
        if (Date.now() > deadline) {
          const log = readFileSync(join(folder, "error.log"), "utf8");
          throw new Error(`nginx could not listen on port ${port}: ${log}`);
        }
        await sleep(500);
      }
    } catch (error) {
      rmSync(folder, { recursive: true, force: true });
      throw error;
    }
  }

  constructor(child, exited, folder) {
    this.child = child;
    this.exited = exited;
    this.folder = folder;
  }

  // The requests that came through, one line each as nginx logs them.
  requests() {
    return readFileSync(join(this.folder, "access.log"), "utf8").split("\n").filter(Boolean);
  }

  async stop() {
    if (this.child.exitCode === null) {
      this.child.kill("SIGTERM");
      await this.exited;
    }
    rmSync(this.folder, { recursive: true, force: true });
  }
}
