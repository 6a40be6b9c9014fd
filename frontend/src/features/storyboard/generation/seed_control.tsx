// The seed of the next render: the latest or locked seed, copied with a click, a lock
// that keeps one seed across renders, and while locked a field and a reroll.
import { useEffect, useState } from "react";
import { writeClipboardText } from "../../../ipc/facilities";
import { groupedSeed, MAX_SEED, randomSeed, shortSeed, typedSeed } from "./seeds";

export const COPIED_MS = 1200;
const DEFAULT_UNLOCKED_HINT = "Unlocked. The backend picks the seed for each generation.";

export interface SeedControlProps {
  latestSeed: number | null;
  lockedSeed: number | null;
  onLockChange: (seed: number | null) => void;
  unlockedHint?: string;
}

export function SeedControl({ latestSeed, lockedSeed, onLockChange, unlockedHint = DEFAULT_UNLOCKED_HINT }: SeedControlProps) {
  const [copied, setCopied] = useState(false);
  const shown = lockedSeed ?? latestSeed;
  const locked = lockedSeed !== null;

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = (seed: number) =>
    void writeClipboardText(String(seed)).then(
      () => setCopied(true),
      (error: unknown) => console.error("[SeedControl] clipboard write failed:", error),
    );

  return (
    <div className="gen-seed">
      <div className="gen-seed-row">
        <span className="gen-section-heading">Seed</span>
        {shown === null ? (
          <span className="gen-seed-value" title="No seed yet">
            —
          </span>
        ) : (
          <button type="button" className="gen-seed-value" title={`${groupedSeed(shown)} — click to copy`} onClick={() => copy(shown)}>
            {copied ? "Copied" : shortSeed(shown)}
          </button>
        )}
        <label
          className="gen-seed-lock"
          title={shown === null ? "Generate once first" : locked ? "Unlock — return to backend resolution" : "Lock seed across generations"}
        >
          <input type="checkbox" checked={locked} disabled={shown === null} onChange={(event) => onLockChange(event.target.checked ? latestSeed : null)} />
          Lock
        </label>
      </div>
      {locked && (
        <div className="gen-seed-row">
          <input
            type="number"
            className="gen-seed-input"
            min={0}
            max={MAX_SEED}
            step={1}
            aria-label="Seed"
            title="Type a seed value to reproduce a specific generation"
            value={lockedSeed}
            onChange={(event) => {
              const seed = typedSeed(event.target.valueAsNumber);
              if (seed !== null) onLockChange(seed);
            }}
          />
          <button type="button" className="gen-link-button" title="Reroll a fresh random seed" onClick={() => onLockChange(randomSeed())}>
            Reroll
          </button>
        </div>
      )}
      <p className="gen-hint">{locked ? "Locked. The same seed is used for every generation until unlocked." : unlockedHint}</p>
    </div>
  );
}
