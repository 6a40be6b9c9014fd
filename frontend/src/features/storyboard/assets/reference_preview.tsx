// The right side of the asset workspace: the selected reference image with its facts and
// actions, the version's sheet of tiles, and the reference image menu a right-click opens.
import { useEffect, useState, type MouseEvent } from "react";
import type { AssetReferenceImage } from "../../../bindings/types";
import { Spinner } from "../../../ui/spinner";
import { copyPrompt } from "../copy_prompt";
import { FactsStrip } from "../generation/facts_strip";
import { referenceImageFacts } from "../generation/image_facts";
import type { ContextMenuAt, ContextMenuItem } from "../generation/image_context_menu";
import { tileErrorText } from "../generation/reference_tile";
import { NO_RECORDED_PROMPT } from "../compose_prompt";
import { storyboardAssets } from "./asset_store";

export function StarMark({ filled }: { filled: boolean }) {
  return (
    <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
      <path d="M8 1.5l1.9 4.1 4.5.5-3.4 3 1 4.4L8 11.3 4 13.5l1-4.4-3.4-3 4.5-.5z" fill={filled ? "currentColor" : "none"} stroke="currentColor" strokeWidth="1.2" strokeLinejoin="round" />
    </svg>
  );
}

/** The reference image menu: copy the prompt, lock or unlock, delete (never a locked image). */
export function referenceMenuItems(image: Pick<AssetReferenceImage, "promptUsed" | "locked">, actions: { toggleLock: () => void; remove: () => void }): ContextMenuItem[] {
  const prompt = image.promptUsed ?? "";
  const noPrompt = prompt.trim() === "";
  return [
    { label: "Copy prompt", onSelect: () => void copyPrompt(prompt), disabled: noPrompt, title: noPrompt ? NO_RECORDED_PROMPT : undefined },
    { label: image.locked ? "Unlock" : "Lock", onSelect: actions.toggleLock, separatorBefore: true },
    { label: "Delete", onSelect: actions.remove, danger: true, separatorBefore: true, disabled: image.locked, title: image.locked ? "Unlock first" : undefined },
  ];
}

export function imageSizeText(image: Pick<AssetReferenceImage, "width" | "height">): string {
  return image.width != null && image.height != null ? ` · ${image.width}×${image.height}` : "";
}

export interface PreviewActions {
  regenerate: () => void;
  setAsMain: (imageId: string) => void;
  relabel: (imageId: string, label: string) => void;
  contextMenu: (at: ContextMenuAt, imageId: string) => void;
}

export function ReferencePreview({ image, busy, progress, actions }: { image: AssetReferenceImage | null; busy: boolean; progress: string | null; actions: PreviewActions }) {
  const [fullscreen, setFullscreen] = useState(false);
  const [label, setLabel] = useState(image?.label ?? "");
  useEffect(() => setFullscreen(false), [image?.id]);
  useEffect(() => setLabel(image?.label ?? ""), [image?.id, image?.label]);
  if (image === null) return <p className="sb-form-muted">No reference images yet. Compose the prompt below, then send.</p>;
  const src = storyboardAssets.getReferenceImageSrc(image);
  const menu = (event: MouseEvent) => {
    event.preventDefault();
    actions.contextMenu({ x: event.clientX, y: event.clientY }, image.id);
  };
  return (
    <div className="sb-ws-preview" onContextMenu={menu}>
      <p className="sb-ws-caption">
        {image.label}
        {imageSizeText(image)}
        {image.starred ? " · starred" : ""}
      </p>
      {image.status === "error" ? (
        <p className="sb-ws-error">{tileErrorText(image.errorMessage)}</p>
      ) : image.status === "generating" ? (
        <p className="sb-form-muted">
          <Spinner size="sm" /> {image.label} {progress ?? "Generating…"}
        </p>
      ) : src === null ? null : (
        <div className="sb-ws-image-frame">
          <img className="sb-ws-image" src={src} alt={image.label} />
          <button type="button" className="sb-ws-fullscreen" onClick={() => setFullscreen(true)}>
            View fullscreen
          </button>
        </div>
      )}
      {fullscreen && src !== null ? (
        <div className="sb-ws-fullscreen-layer" role="dialog" aria-label={image.label} onClick={() => setFullscreen(false)} onKeyDown={(event) => event.key === "Escape" && setFullscreen(false)}>
          <img src={src} alt={image.label} />
          <button type="button" aria-label="Close fullscreen view" title="Close (Esc)" autoFocus onClick={() => setFullscreen(false)}>
            ×
          </button>
        </div>
      ) : null}
      {image.status === "rendered" ? <FactsStrip facts={referenceImageFacts(image)} /> : null}
      <div className="sb-ws-actions">
        <button
          type="button"
          className="ui-button ui-button--secondary ui-button--sm"
          disabled={image.locked || busy}
          title={image.locked ? "This image is locked. Unlock to regenerate." : `Re-generate ${image.label} using the same input reference`}
          onClick={actions.regenerate}
        >
          {image.label === "" ? "Re-gen selected" : `Re-gen ${image.label}`}
        </button>
        {image.starred ? (
          <span className="sb-chip" title="Main reference — the input for the next generation.">
            Main reference
          </span>
        ) : (
          <button type="button" className="ui-button ui-button--ghost ui-button--sm" title="Use as main reference (input for next gen)" onClick={() => actions.setAsMain(image.id)}>
            Set as main
          </button>
        )}
      </div>
      <label className="sb-ws-field">
        <span>Label</span>
        <input value={label} onChange={(event) => setLabel(event.target.value)} onBlur={() => (label.trim() !== image.label ? actions.relabel(image.id, label) : undefined)} />
      </label>
    </div>
  );
}

export function SheetTile({ image, selected, progress, onSelect, onStar, onContextMenu }: { image: AssetReferenceImage; selected: boolean; progress: string | null; onSelect: () => void; onStar: () => void; onContextMenu: (at: ContextMenuAt) => void }) {
  const src = storyboardAssets.getReferenceImageSrc(image);
  return (
    <div
      className={selected ? "sb-ws-tile sb-ws-tile--on" : "sb-ws-tile"}
      role="button"
      tabIndex={0}
      title={image.label}
      onClick={onSelect}
      onContextMenu={(event) => {
        event.preventDefault();
        onContextMenu({ x: event.clientX, y: event.clientY });
      }}
    >
      {image.status === "generating" ? (
        <span className="sb-form-muted">
          <Spinner size="sm" /> {image.label} {progress}
        </span>
      ) : image.status === "error" ? (
        <span className="sb-ws-error">{tileErrorText(image.errorMessage)}</span>
      ) : src === null ? null : (
        <img src={src} alt="" />
      )}
      <span
        className="sb-ws-star"
        role="button"
        tabIndex={0}
        aria-pressed={image.starred}
        title={image.starred ? "Main reference (input for next gen)" : "Use as main reference"}
        onClick={(event) => {
          event.stopPropagation();
          if (!image.starred) onStar();
        }}
        onKeyDown={(event) => {
          if ((event.key === "Enter" || event.key === " ") && !image.starred) {
            event.preventDefault();
            onStar();
          }
        }}
      >
        <StarMark filled={image.starred} />
      </span>
      {image.locked ? <span className="sb-ws-lock">Locked</span> : image.uploadedByUser ? <span className="sb-ws-lock">Uploaded</span> : null}
      <span className="sb-ws-tile-seed" title={image.seedUsed == null ? "No seed recorded" : `seed ${image.seedUsed}`}>
        seed {image.seedUsed == null ? "—" : image.seedUsed.toLocaleString()}
      </span>
    </div>
  );
}
