import type { Channel } from "../../api/records";
import { formatBytes } from "../../format/bytes";
import { formatDateTime } from "../../format/dateTime";
import { formatDuration } from "../../format/duration";
import type { DownloadItem } from "../../stores/downloadItem";

export const INFO_SEPARATOR = " • ";

export function downloadInfo(download: DownloadItem): string {
  return downloadInfoParts(download).join(INFO_SEPARATOR);
}

export function downloadInfoParts(download: DownloadItem): string[] {
  const running = download.status === "running";
  const parts = [
    running ? download.quality.toUpperCase() : download.status === "queued" ? "In Warteschlange" : "Pausiert",
  ];
  if (download.error) parts.push(download.error);
  if (download.status !== "queued") parts.push(`${formatBytes(download.loadedBytes)} / ${totalText(download)}`);
  if (running) {
    parts.push(`${formatBytes(download.speed)}/s`);
    if (download.timeLeft > 0) parts.push(formatDuration(download.timeLeft));
  }
  return parts;
}

// A recording names a channel it found even when that name is empty; a scheduled broadcast only
// names a channel that has a name.
export function recordedInfo(channel: Channel | undefined, startsAt: string): string {
  const parts = channel ? [channel.name, formatDateTime(startsAt)] : [formatDateTime(startsAt)];
  return parts.join(INFO_SEPARATOR);
}

export function scheduledInfo(channel: Channel | undefined, startsAt: string): string {
  const parts = channel?.name ? [channel.name, formatDateTime(startsAt)] : [formatDateTime(startsAt)];
  return parts.join(INFO_SEPARATOR);
}

// The total is known only from the transfer's first report; until then bytes on disk would read
// as "of 0 Bytes".
function totalText(download: DownloadItem): string {
  return download.totalBytes > 0 ? formatBytes(download.totalBytes) : "unbekannt";
}

// Servers may report fewer total bytes than they send; the bar is full then, not beyond. Without a
// known total there is no share to give.
export function downloadPercentage(
  download: Pick<DownloadItem, "loadedBytes" | "totalBytes">,
): number | undefined {
  if (download.totalBytes <= 0) return undefined;
  return Math.min(100, Math.round((100 / download.totalBytes) * download.loadedBytes));
}
