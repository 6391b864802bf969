import { isPermissionGranted } from "../shell/notification";

// Uses the web-style Notification that the shell's notification plugin puts into the page.
export async function notifyCompleted(title: string, body: string): Promise<void> {
  try {
    if ((await notificationsAllowed()) || (await Notification.requestPermission()) === "granted") {
      const options = { title, body };
      new Notification(title, options);
    }
  } catch (error) {
    console.error("Notification failed", error);
  }
}

// "default" only means the page has not asked in this run; the plugin may know an earlier answer.
async function notificationsAllowed(): Promise<boolean> {
  const { permission } = Notification;
  return permission === "default" ? isPermissionGranted() : permission === "granted";
}
