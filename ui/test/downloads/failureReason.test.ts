import { describe, expect, it } from "vitest";
import { failureReason } from "../../src/downloads/failureReason";

describe("failureReason", () => {
  it.each([
    ["Unvollständiger Download: 2097152 von 8388608 Bytes empfangen", "Verbindung unterbrochen", false],
    ["Unvollständiger Download: 9000 von 8000 Bytes empfangen", "Download fehlgeschlagen", false],
    ["transfer closed with outstanding read data remaining", "Verbindung unterbrochen", false],
    ["Recv failure: Connection reset by peer", "Verbindung unterbrochen", false],
    ["Could not resolve host: cdn.test", "Server nicht erreichbar", false],
    ["Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server", "Server nicht erreichbar", false],
    ["HTTP 404 Not Found", "Server antwortet mit HTTP 404", false],
    ["HTTP 599 <unknown status code>", "Server antwortet mit HTTP 599", false],
    // The folder itself: the back end says so in its leading words, whatever the system's code.
    ["Cannot create the download folder: Not a directory (20)", "Zielordner nicht erreichbar", true],
    ["Cannot create the download folder: No space left on device (28)", "Kein Speicherplatz", true],
    ["The download folder is unusable: Cannot open the part file: Keine Berechtigung (13)", "Zielordner nicht erreichbar", true],
    [
      "The download folder is unusable: Cannot open the part file: Das Gerät ist nicht bereit. (os error 21)",
      "Zielordner nicht erreichbar",
      true,
    ],
    [
      "The download folder is unusable: Cannot move the finished file into place: No such file or directory (2)",
      "Zielordner nicht erreichbar",
      true,
    ],
    [
      "The download folder is unusable: Cannot flush the part file: Das Handle ist ungültig. (os error 6)",
      "Zielordner nicht erreichbar",
      true,
    ],
    // A full disk and a device gone under an open file hold the folder too.
    ["Cannot write the part file: There is not enough space on the disk. (os error 112)", "Kein Speicherplatz", true],
    ["Cannot write the part file: Disk quota exceeded (122)", "Kein Speicherplatz", true],
    ["Cannot open the part file: No space left on device (28)", "Kein Speicherplatz", true],
    ["Cannot flush the part file: No space left on device (28)", "Kein Speicherplatz", true],
    ["Cannot write the part file: Stale file handle (116)", "Zielordner nicht erreichbar", true],
    ["Cannot flush the part file: Input/output error (5)", "Zielordner nicht erreichbar", true],
    ["Cannot write the part file: Der angegebene Netzwerkname ist nicht mehr verfügbar. (os error 64)", "Zielordner nicht erreichbar", true],
    // This download's own trouble, not the folder's: the folder was found to take new files.
    ["Cannot open the part file: Der Prozess kann nicht auf die Datei zugreifen. (os error 32)", "Download fehlgeschlagen", false],
    ["Cannot open the part file: Zugriff verweigert (os error 5)", "Download fehlgeschlagen", false],
    ["Cannot open the part file: Operation not permitted (1)", "Download fehlgeschlagen", false],
    ["Cannot open the part file: Is a directory (21)", "Download fehlgeschlagen", false],
    ["Cannot open the part file: No such device or address (6)", "Download fehlgeschlagen", false],
    ["Cannot move the finished file into place: Is a directory (21)", "Download fehlgeschlagen", false],
    ["Cannot move the finished file into place: C:\\Filme\\a.mp4 is a folder", "Download fehlgeschlagen", false],
    [
      "Cannot move the finished file into place: The finished download cannot replace C:\\Filme\\a.mp4 while another program holds it or its part file, which is kept: Zugriff verweigert (os error 5)",
      "Download fehlgeschlagen",
      false,
    ],
    ["Cannot write the part file: File too large (27)", "Download fehlgeschlagen", false],
    ["Cannot open the part file: The part file /d/a (1).mp4.part is not a regular file", "Download fehlgeschlagen", false],
    ["Another download is already writing /d/a.mp4.part", "Download fehlgeschlagen", false],
    ["No such file or directory (2)", "Download fehlgeschlagen", false],
    ["", "Download fehlgeschlagen", false],
  ])("%s: %s", (message, text, folderWide) => {
    expect(failureReason(message)).toEqual({ text, folderWide });
  });
});
