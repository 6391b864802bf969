import { beforeEach, expect, it } from "vitest";
import { appVersion } from "../../src/shell/app";
import * as own from "../../src/shell/commands";
import { openFileDialog, showMessage } from "../../src/shell/dialog";
import { isPermissionGranted } from "../../src/shell/notification";
import { openPath, openUrl, revealItemInDir } from "../../src/shell/opener";
import { BaseDirectory, joinPaths, resolveDirectory } from "../../src/shell/path";
import { restart } from "../../src/shell/process";
import { checkForUpdate, downloadAndInstallUpdate } from "../../src/shell/updater";
import { installFakeBridge, type FakeBridge } from "../support/fakeBridge";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
});

// The native side reads arguments by name; a misspelt key is refused there, not here.
it.each([
  [() => own.osArch(), "os_arch", {}],
  [() => own.partialSize("/d/a.mp4"), "partial_size", { path: "/d/a.mp4" }],
  [
    () => own.startDownload(3, "https://x/a.mp4?fdl=true", "/d/a.mp4"),
    "start_download",
    { id: 3, url: "https://x/a.mp4?fdl=true", path: "/d/a.mp4" },
  ],
  [() => own.pauseDownload(3), "pause_download", { id: 3 }],
  [() => own.cancelDownload(3, "/d/a.mp4"), "cancel_download", { id: 3, path: "/d/a.mp4" }],
  [() => own.readLegacyData(), "read_legacy_data", {}],
  [() => own.openWindowsPlayback("https://x/a"), "open_windows_playback", { url: "https://x/a" }],
  [() => own.openLinuxPlayback("https://x/a"), "open_linux_playback", { url: "https://x/a" }],
  [() => appVersion(), "plugin:app|version", {}],
  [() => checkForUpdate(), "plugin:updater|check", {}],
  [
    () => showMessage("Bist du sicher?", { title: "Abmelden", buttons: "OkCancel" }),
    "plugin:dialog|message",
    { message: "Bist du sicher?", title: "Abmelden", buttons: "OkCancel" },
  ],
  [() => openFileDialog({ directory: true }), "plugin:dialog|open", { options: { directory: true } }],
  [
    () => openUrl("https://x/a", "QuickTime Player"),
    "plugin:opener|open_url",
    { url: "https://x/a", with: "QuickTime Player" },
  ],
  [() => openPath("https://x/a"), "plugin:opener|open_path", { path: "https://x/a" }],
  [() => revealItemInDir("/d"), "plugin:opener|reveal_item_in_dir", { paths: ["/d"] }],
  [() => resolveDirectory(BaseDirectory.Download), "plugin:path|resolve_directory", { directory: 7 }],
  [() => joinPaths(["/d", "a.mp4"]), "plugin:path|join", { paths: ["/d", "a.mp4"] }],
  [() => isPermissionGranted(), "plugin:notification|is_permission_granted", {}],
  [() => restart(), "plugin:process|restart", {}],
])("%#: sends %s with its arguments", async (call, cmd, args) => {
  bridge.handle(cmd, () => null);
  await call();
  expect(JSON.parse(JSON.stringify(bridge.calls))).toEqual([{ cmd, args }]);
});

it("installs an update with a progress channel that lives as long as the command", async () => {
  bridge.handle("plugin:updater|download_and_install", () => {
    expect(bridge.callbacks.size).toBe(1);
    return null;
  });

  await downloadAndInstallUpdate({ rid: 5 });

  const [args] = bridge.argsOf("plugin:updater|download_and_install");
  expect(args).toEqual({ onEvent: expect.any(Number), rid: 5 });
  expect(bridge.callbacks.size).toBe(0);
});
