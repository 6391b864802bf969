// Prints two free, distinct loopback ports: the ones given, when both are still free, or two the
// system picks. Used to give each test build stand-in service ports of its own.
//
//   node scripts/free-ports.mjs [PORT PORT]
import { createServer } from "node:net";

function listen(port) {
  return new Promise((resolve) => {
    const server = createServer();
    server.once("error", () => resolve(undefined));
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

const wanted = process.argv.slice(2).map(Number).filter((port) => Number.isInteger(port) && port > 0);
let servers = wanted.length === 2 && wanted[0] !== wanted[1] ? await Promise.all(wanted.map(listen)) : [];
if (servers.length !== 2 || servers.some((server) => !server)) {
  for (const server of servers) server?.close();
  // Both held open at once, so the system cannot hand out the same port twice.
  servers = [await listen(0), await listen(0)];
}
console.log(servers.map((server) => server.address().port).join(" "));
for (const server of servers) server.close();
