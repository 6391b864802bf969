import { runsOnWindows } from "../shell/platform";

// The name under which a recording is stored: the last segment of its URL's path, decoded. The
// URL comes from the service, so the name is checked to be one plain file name that cannot point
// outside the download folder, made of characters that every supported system accepts and no
// longer than the running system allows.
export function fileNameFromUrl(url: string): string {
  let path: string;
  try {
    path = new URL(url).pathname;
  } catch {
    throw new InvalidFileNameError(url, "keine gültige Adresse");
  }
  let name: string;
  try {
    name = decodeURIComponent(path.slice(path.lastIndexOf("/") + 1));
  } catch {
    throw new InvalidFileNameError(url, "fehlerhafte Prozent-Kodierung");
  }
  const problem = fileNameProblem(name);
  if (problem) throw new InvalidFileNameError(url, problem);
  return name;
}

export class InvalidFileNameError extends Error {
  constructor(url: string, problem: string) {
    super(`Kein zulässiger Dateiname in ${url}: ${problem}`);
    this.name = "InvalidFileNameError";
  }
}

// Windows counts the superscript digits ¹²³ as digits in device names too.
const WINDOWS_DEVICE_NAME = /^(con|prn|aux|nul|com[1-9¹²³]|lpt[1-9¹²³])\s*(\..*)?$/i;
// The download is written under the name plus ".part" first, so that name must fit as well, by
// the rule of the system the program runs on: NTFS allows 255 UTF-16 units per name, Linux file
// systems 255 bytes.
const PART_SUFFIX = ".part";
const LONGEST_NAME = 255;
const utf8 = new TextEncoder();

function nameLength(name: string): number {
  return runsOnWindows() ? name.length : utf8.encode(name).length;
}

function fileNameProblem(name: string): string | undefined {
  if (name === "" || name === "." || name === "..") return "leer oder Verzeichnisverweis";
  if (/[/\\]/.test(name)) return "enthält einen Pfadtrenner";
  if (/[\u0000-\u001f\u007f-\u009f]/.test(name)) return "enthält Steuerzeichen";
  if (/[<>:"|?*]/.test(name)) return "enthält ein unter Windows verbotenes Zeichen";
  if (WINDOWS_DEVICE_NAME.test(name)) return "ist ein Windows-Gerätename";
  if (/[.\s]$/.test(name)) return "endet mit Punkt oder Leerzeichen";
  if (nameLength(name + PART_SUFFIX) > LONGEST_NAME) return "zu lang";
  return undefined;
}
