// The style sheet switches to the Windows font stack by this class.
export function markPlatform(userAgent: string, root: HTMLElement): void {
  if (userAgent.includes("Windows")) root.classList.add("platform-windows");
}
