import { runsOnWindows } from "../shell/platform";

// The style sheet switches to the Windows font stack by this class.
export function markPlatform(userAgent: string, root: HTMLElement): void {
  if (runsOnWindows(userAgent)) root.classList.add("platform-windows");
}
