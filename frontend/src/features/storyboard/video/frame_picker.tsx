// One frame of a clip: the start or end image, picked from a shot's rendered stills. The
// end picker may take its image from another shot, or none (the clip then has only a
// first frame).
import { useEffect, useState } from "react";
import type { StoryboardShot, StoryboardShotGeneration } from "../../../bindings/types";
import { storyboardShots } from "../shots_service";
import { withoutExtension } from "../watch/watch_texts";

export function useGenerationSrc(generation: StoryboardShotGeneration | null, variant: "full" | "thumb"): string | null {
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setSrc(null);
    if (generation !== null) void (variant === "thumb" ? storyboardShots.getGenerationThumbSrc(generation) : storyboardShots.getGenerationImageSrc(generation)).then((next) => live && setSrc(next));
    return () => {
      live = false;
    };
  }, [generation?.id, generation?.renderedAt, variant]);
  return src;
}

function StillTile({ still, picked, onPick }: { still: StoryboardShotGeneration; picked: boolean; onPick: () => void }) {
  const src = useGenerationSrc(still, "thumb");
  return (
    <button type="button" className={`vid-still${picked ? " vid-still--picked" : ""}`} title={still.promptUsed ?? ""} onClick={onPick}>
      {src !== null && <img src={src} alt="" loading="lazy" />}
    </button>
  );
}

/** "{title} — {document}", with "Shot {n}" by place for an untitled shot. */
export function sourceShotLabel(shot: StoryboardShot, place: number): string {
  const title = shot.title.trim() === "" ? `Shot ${place}` : shot.title.trim();
  return `${title} — ${withoutExtension(shot.filePath)}`;
}

export interface FramePickerProps {
  label: string;
  still: StoryboardShotGeneration | null;
  emptyText: string;
  stills: readonly StoryboardShotGeneration[];
  /** The shot the stills come from is this picker's own shot. */
  ownShot: boolean;
  onPick: (generationId: string | null) => void;
  /** The end picker: the source shot choice and whether it may be left empty. */
  source?: { shotId: string | null; candidates: readonly StoryboardShot[]; onChange: (shotId: string | null) => void; allowNone: boolean };
}

export function FramePicker({ label, still, emptyText, stills, ownShot, onPick, source }: FramePickerProps) {
  const [open, setOpen] = useState(false);
  const src = useGenerationSrc(still, "full");
  const rendered = stills.filter((entry) => entry.status === "rendered");
  const size = still?.width && still.height ? `${still.width}×${still.height}` : "size unknown";
  return (
    <div className="vid-frame">
      <div className="vid-frame-head">
        <span>{label}</span>
        <button type="button" className="gen-link-button" onClick={() => setOpen(!open)}>
          {open ? "Done" : "Change"}
        </button>
      </div>
      <div className="vid-frame-image">{still === null ? <span className="gen-hint">{emptyText}</span> : src !== null && <img src={src} alt="" />}</div>
      {still !== null && (
        <p className="gen-hint">
          {size}
          {still.seedUsed != null ? ` · seed ${still.seedUsed}` : ""}
        </p>
      )}
      {open && (
        <div className="vid-frame-choices">
          {source !== undefined && (
            <label className="vid-field">
              Shot to take the end image from
              <select value={source.shotId ?? ""} onChange={(event) => source.onChange(event.target.value === "" ? null : event.target.value)}>
                <option value="">Pick a shot…</option>
                {source.candidates.map((shot, index) => (
                  <option key={shot.id} value={shot.id}>
                    {sourceShotLabel(shot, index + 1)}
                  </option>
                ))}
              </select>
            </label>
          )}
          {source?.allowNone === true && (
            <button type="button" className={`gen-option${still === null ? " gen-option--on" : ""}`} onClick={() => onPick(null)}>
              No end image — first frame only
            </button>
          )}
          {rendered.length === 0 ? (
            <p className="gen-hint">{ownShot ? "No rendered stills on this shot yet." : "No rendered stills on that shot yet."}</p>
          ) : (
            <div className="vid-stills">
              {rendered.map((entry) => (
                <StillTile key={entry.id} still={entry} picked={entry.id === still?.id} onPick={() => onPick(entry.id)} />
              ))}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
