import { osArch } from "../shell/commands";
import { appVersion } from "../shell/app";
import { setUserAgent } from "./request";

// The service tells the program's builds apart by this text; without it requests keep the
// default, which is good enough to be served.
export async function initUserAgent(): Promise<void> {
  try {
    const version = await appVersion();
    const platform = await platformName(navigator.platform);
    setUserAgent(`MOVRADownloader/${version} (${platform})`);
  } catch {
    return;
  }
}

async function platformName(platform: string): Promise<string> {
  if (!platform.startsWith("Mac")) return platform;
  return (await osArch()) === "aarch64" ? "MacARM" : "MacIntel";
}
