const UNITS = ["Bytes", "KB", "MB", "GB", "TB"];

const germanNumber = new Intl.NumberFormat("de-DE", { maximumFractionDigits: 2, useGrouping: true });

export function formatBytes(bytes: number | null | undefined): string {
  if (bytes == null || !Number.isFinite(bytes) || bytes <= 0) return "0 Bytes";
  const index = Math.min(UNITS.length - 1, Math.max(0, Math.floor(Math.log(bytes) / Math.log(1024))));
  return `${germanNumber.format(bytes / 1024 ** index)} ${UNITS[index]}`;
}
