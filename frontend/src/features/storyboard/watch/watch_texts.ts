// How Watch and the export dialog write lengths and counts.

/** "m:ss", or "h:mm:ss" from an hour on. */
export function clockTime(secs: number): string {
  const whole = Math.max(0, Math.floor(Number.isFinite(secs) ? secs : 0));
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const seconds = String(whole % 60).padStart(2, "0");
  return hours > 0 ? `${hours}:${String(minutes).padStart(2, "0")}:${seconds}` : `${minutes}:${seconds}`;
}

export const shotCount = (count: number): string => `${count} ${count === 1 ? "shot" : "shots"}`;

/** The resting status: "{n} shots · ~{m} min narration". */
export function narrationSummary(shots: number, totalSecs: number): string {
  const minutes = totalSecs < 30 ? "<1" : String(Math.round(totalSecs / 60));
  return `${shotCount(shots)} · ~${minutes} min narration`;
}

/** "Shot {n} of {m}", with the anchor label when it names paragraphs. */
export function playingStatus(place: number, count: number, anchorLabel: string): string {
  return `Shot ${place} of ${count}${anchorLabel.startsWith("¶") ? ` · ${anchorLabel}` : ""}`;
}

export function segmentTitle(place: number, anchorLabel: string): string {
  return `Play from shot ${place}${anchorLabel.startsWith("¶") ? ` · ${anchorLabel}` : ""}`;
}

export const withoutExtension = (path: string): string => {
  const name = path.split("/").pop() ?? path;
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
};
