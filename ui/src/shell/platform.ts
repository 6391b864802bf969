// Which system the program runs on, as the web view's user agent says: WebView2 names Windows,
// WebKitGTK names X11 and Linux.
export function runsOnWindows(userAgent: string = navigator.userAgent): boolean {
  return userAgent.includes("Windows");
}
