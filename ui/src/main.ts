import "./styles/index.css";
import "./stores";
import { osArch } from "./shell/commands";

const root = document.getElementById("root")!;
const heading = document.createElement("h1");
heading.textContent = "Movra Downloader";
const architecture = document.createElement("p");
architecture.id = "os-arch";
architecture.textContent = "…";
root.append(heading, architecture);

osArch().then(
  (arch) => (architecture.textContent = arch),
  (error: unknown) => (architecture.textContent = `Fehler: ${String(error)}`),
);
