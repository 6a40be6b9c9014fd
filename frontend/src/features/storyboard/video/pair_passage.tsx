// A pair's passage: its length, where it splits into two clips, and splitting, merging and
// resetting the split.
import { Button } from "../../../ui/button";
import { GRID_STEP_SECS, MAX_CLIP_SECS, oneDecimal } from "./frame_grid";
import type { VideoWorkspaceModel } from "./use_video_workspace";
import { passageHint } from "./video_lanes";

export function PairPassage({ workspace }: { workspace: VideoWorkspaceModel }) {
  const { service, passage, split, currentSplit, storedSplit, commitSplit } = workspace;
  return (
    <div className="vid-length">
      <span className="vid-label">Passage</span>
      <p className="gen-hint">{passage === null ? "—" : `${oneDecimal(passage)} s`}</p>
      {split && passage !== null && (
        <>
          <span className="vid-label">Passage split</span>
          <p className="gen-hint">
            {oneDecimal(currentSplit)} s | {oneDecimal(passage - currentSplit)} s
          </p>
          <input
            type="range"
            aria-label="Passage split in seconds"
            min={0}
            max={passage}
            step={GRID_STEP_SECS}
            defaultValue={currentSplit}
            key={`${storedSplit ?? "half"}`}
            onPointerUp={commitSplit}
            onKeyUp={commitSplit}
            onBlur={commitSplit}
          />
        </>
      )}
      <div className="gen-chip-row">
        {!split && passage !== null && (
          <Button size="sm" variant="secondary" onClick={() => void service.splitIntoClips()}>
            Split into clips
          </Button>
        )}
        {split && passage !== null && passage <= MAX_CLIP_SECS && (
          <Button size="sm" variant="secondary" onClick={() => void service.mergeIntoOne()}>
            Merge into one video
          </Button>
        )}
        {split && (
          <Button size="sm" variant="ghost" disabled={passage === null || workspace.snappedHalf === storedSplit} onClick={() => void service.splitIntoClips()}>
            Reset to half
          </Button>
        )}
      </div>
      <p className="gen-hint">{passageHint(passage, split ? "split" : "merged")}</p>
    </div>
  );
}
