// One reference image as the rail and the sheets show it: the picture (or its error, or
// its progress), the Locked and Uploaded marks, the star that makes it the main
// reference, its seed, and the menu a right-click opens.
import { useState } from "react";
import type { AssetReferenceImage } from "../../../bindings/types";
import { Spinner } from "../../../ui/spinner";
import { sentenceFor } from "../../shell/error_sentences";
import { ImageContextMenu, referenceMenuItems, type ContextMenuAt } from "./image_context_menu";
import type { ReferenceTileActions } from "./rail_bridges";

/** What a failed render says wherever it is shown: the user sentence of the shared table, never the render's raw text; `without` when it kept none. */
export function tileErrorText(errorMessage: string | null | undefined, without = "Generation failed"): string {
  return errorMessage === null || errorMessage === undefined || errorMessage === "" ? without : sentenceFor(errorMessage);
}

export function StarIcon({ filled, size = 14 }: { filled: boolean; size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
      <path d="M12 4l2.4 5 5.6.8-4 3.9.9 5.5-4.9-2.6-4.9 2.6.9-5.5-4-3.9 5.6-.8z" fill={filled ? "currentColor" : "none"} stroke="currentColor" strokeWidth={1.7} strokeLinejoin="round" />
    </svg>
  );
}

export interface ReferenceTileProps {
  image: AssetReferenceImage;
  src: string | null;
  selected: boolean;
  progressText: string | null;
  onSelect: (imageId: string) => void;
  actions?: ReferenceTileActions | undefined;
}

export function ReferenceTile({ image, src, selected, progressText, onSelect, actions }: ReferenceTileProps) {
  const [menu, setMenu] = useState<ContextMenuAt | null>(null);
  const seed = image.seedUsed;
  return (
    <li
      className={`gen-ref-tile${selected ? " gen-ref-tile--selected" : ""}`}
      onClick={() => onSelect(image.id)}
      onContextMenu={(event) => {
        event.preventDefault();
        onSelect(image.id);
        if (actions !== undefined) setMenu({ x: event.clientX, y: event.clientY });
      }}
    >
      {image.status === "generating" ? (
        <span>
          <Spinner size="sm" /> {image.label} {progressText}
        </span>
      ) : image.status === "error" ? (
        <span className="gen-error-text">{tileErrorText(image.errorMessage)}</span>
      ) : (
        src !== null && <img src={src} alt={image.label} />
      )}
      <span className="gen-ref-marks">
        {image.locked && <span className="gen-ref-mark">Locked</span>}
        {image.uploadedByUser && <span className="gen-ref-mark">Uploaded</span>}
      </span>
      {actions !== undefined && (
        <button
          type="button"
          className="gen-ref-star"
          aria-pressed={image.starred}
          title={image.starred ? "Main reference (input for next gen)" : "Use as main reference"}
          onClick={(event) => {
            event.stopPropagation();
            if (!image.starred) actions.setMain(image.id);
          }}
        >
          <StarIcon filled={image.starred} />
        </button>
      )}
      <span className="gen-rail-tile-seed" title={seed == null ? "No seed recorded" : `seed ${seed}`}>
        seed {seed == null ? "—" : seed.toLocaleString()}
      </span>
      {actions !== undefined && (
        <ImageContextMenu at={menu} items={referenceMenuItems(image, { toggleLocked: () => actions.toggleLocked(image.id), delete: () => actions.delete(image.id) })} onClose={() => setMenu(null)} />
      )}
    </li>
  );
}
