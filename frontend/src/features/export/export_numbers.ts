// How the export dialogs write lengths of time and file sizes.

const pad = (value: number) => String(value).padStart(2, "0");

/** "m:ss", or "h:mm:ss" from one hour; fractions of a second are dropped. */
export function formatDuration(secs: number): string {
  const whole = Math.max(0, Math.floor(secs));
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const seconds = whole % 60;
  return hours > 0 ? `${hours}:${pad(minutes)}:${pad(seconds)}` : `${minutes}:${pad(seconds)}`;
}

export type LargestUnit = "MB" | "GB";

const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;

/** "{n} B", "{x.x} KB", "{x.x} MB" and, where the dialog allows it, "{x.xx} GB". */
export function formatSize(bytes: number, largest: LargestUnit = "MB"): string {
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${(bytes / KB).toFixed(1)} KB`;
  if (largest === "GB" && bytes >= GB) return `${(bytes / GB).toFixed(2)} GB`;
  return `${(bytes / MB).toFixed(1)} MB`;
}

const GROUPED = new Intl.NumberFormat("en-US");

/** A count with digit grouping: 12,345. */
export function formatCount(count: number): string {
  return GROUPED.format(count);
}
