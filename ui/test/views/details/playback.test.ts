import { beforeEach, describe, expect, it } from "vitest";
import { startPlayback } from "../../../src/views/details/playback";
import { installFakeBridge, type FakeBridge } from "../../support/fakeBridge";
import { broadcast, recordingFile } from "../../support/records";

const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";
const WINDOWS = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120";
const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15";
const OTHER = "Mozilla/5.0 (X11; FreeBSD amd64) AppleWebKit/605.1.15";

const NO_WINDOWS_PLAYER =
  "Es wurde leider kein passender Player zur Wiedergabe gefunden. Bitte installieren Sie Google Chrome als " +
  "Wiedergabe-Alternative und starten Sie anschließend erneut die Wiedergabe.";
const NO_LINUX_PLAYER =
  "Leider konnte keine passende Anwendung für die Wiedergabe gefunden werden. " +
  "Installieren Sie VLC oder einen gängigen Browser und versuchen Sie es anschließend erneut.";

const url = "https://cdn.example.test/rec/1_hq.mp4";
const record = broadcast({ files: [recordingFile("hd"), recordingFile("hq", url), recordingFile("ad")] });

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
  bridge.handle("plugin:dialog|message", () => "Ok");
});

type Outcome = "ok" | "fails";

function answer(cmd: string, outcome: Outcome) {
  bridge.handle(cmd, () => {
    if (outcome === "fails") throw "no player";
    return null;
  });
}

const call = (cmd: string, args: object) => ({ cmd, args });
const warning = (message: string) =>
  call("plugin:dialog|message", { message, title: "Wiedergabe", kind: "warning" });

const quickTime = call("plugin:opener|open_url", { url, with: "QuickTime Player" });
const windows = call("open_windows_playback", { url });
const linux = call("open_linux_playback", { url });
const openPath = call("plugin:opener|open_path", { path: url });

describe("startPlayback by platform", () => {
  it.each<[string, string, Record<string, Outcome>, { cmd: string; args: object }[]]>([
    ["Mac with QuickTime", MAC, { "plugin:opener|open_url": "ok" }, [quickTime]],
    [
      "Mac without QuickTime falls through silently",
      `${MAC} Linux`,
      { "plugin:opener|open_url": "fails", open_linux_playback: "ok" },
      [quickTime, linux],
    ],
    ["Windows with a player", WINDOWS, { open_windows_playback: "ok" }, [windows]],
    [
      "Windows without a player",
      WINDOWS,
      { open_windows_playback: "fails" },
      [windows, warning(NO_WINDOWS_PLAYER)],
    ],
    ["Linux with a player", LINUX, { open_linux_playback: "ok" }, [linux]],
    ["Linux without a player", LINUX, { open_linux_playback: "fails" }, [linux, warning(NO_LINUX_PLAYER)]],
    ["another system", OTHER, { "plugin:opener|open_path": "ok" }, [openPath]],
    [
      "another system whose default application fails",
      OTHER,
      { "plugin:opener|open_path": "fails", "plugin:opener|open_url": "fails" },
      [openPath, call("plugin:opener|open_url", { url })],
    ],
  ])("%s", async (_case, userAgent, outcomes, expected) => {
    for (const [cmd, outcome] of Object.entries(outcomes)) answer(cmd, outcome);

    await expect(startPlayback(record, "hq", userAgent)).resolves.toBeUndefined();
    await new Promise((resolve) => setTimeout(resolve, 0));

    expect(bridge.calls).toEqual(expected);
  });
});

describe("startPlayback does nothing", () => {
  it.each([
    ["without a record", undefined, "hd"],
    ["without a file at or below the preferred quality", broadcast({ files: [recordingFile("hd")] }), "hq"],
    ["for a local file", broadcast({ files: [recordingFile("hd", "file:///etc/passwd")] }), "hd"],
    ["for a relative address", broadcast({ files: [recordingFile("hd", "/rec/1.mp4")] }), "hd"],
  ])("%s", async (_case, item, preferred) => {
    await startPlayback(item, preferred, LINUX);
    expect(bridge.calls).toEqual([]);
  });
});
