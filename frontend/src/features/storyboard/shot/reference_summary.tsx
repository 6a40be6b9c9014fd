// The Generations heading's chip: how many references the next generation sends, and which.
import { PopupChip, PopupSection } from "../generation/popup_chip";
import type { NextReference } from "./shot_bindings";

const plural = (count: number, noun: string): string => `${count} ${noun}${count === 1 ? "" : "s"}`;

/** "{n} reference image(s) · {m} generation(s)", opening the list of what the next generation sends. */
export function ReferenceSummary({ references, count, generations, dropped }: { references: readonly NextReference[]; count: number; generations: number; dropped: string | null }) {
  return (
    <PopupChip label={`${plural(count, "reference image")} · ${plural(generations, "generation")}`} title="Next generation references">
      <PopupSection heading="Next generation references">
        {references.length === 0 ? (
          <p className="gen-hint">No reference images attached.</p>
        ) : (
          <ul className="shot-ref-summary">
            {references.map((ref, index) => (
              <li key={index}>
                {ref.role}: {ref.label}
              </li>
            ))}
          </ul>
        )}
        {dropped !== null && <p className="gen-hint shot-dropped">{dropped.trim()}</p>}
      </PopupSection>
    </PopupChip>
  );
}
