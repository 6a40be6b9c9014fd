import type { UpdateStatus } from "./update_service";

/** The kinds the banner shows. */
export function bannerShown(status: UpdateStatus): boolean {
  return status.kind === "available" || status.kind === "downloading" || status.kind === "installing" || status.kind === "error";
}

/** A dismissed banner stays hidden until this key changes. */
export function bannerKey(status: UpdateStatus): string {
  if (status.kind === "available") return `available:${status.version}`;
  if (status.kind === "error") return `error:${status.message}`;
  return status.kind;
}

/** The bar's fill in percent: clamped, or a fixed 10 while the total is unknown. */
export function downloadPercent(downloaded: number, total: number | null): number {
  if (total === null || total <= 0) return 10;
  return Math.min(100, Math.max(0, (downloaded / total) * 100));
}

export const HINT_SENTENCES = {
  apt: "Update it with `sudo apt upgrade`, or from Software Updater.",
  aur: "Update it with `yay -Syu`, or your AUR helper of choice.",
  download: "Download the new version to update.",
} as const;
