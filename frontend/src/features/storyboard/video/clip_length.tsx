// A single shot's clip length: the narration's, or one set by hand on the slider.
import { framesFor, MAX_CLIP_SECS, MIN_CLIP_SECS, oneDecimal } from "./frame_grid";
import type { VideoWorkspaceModel } from "./use_video_workspace";
import { laneLengthSecs } from "./video_lanes";

export function ClipLength({ workspace }: { workspace: VideoWorkspaceModel }) {
  const { service, state, inputs, startNarration } = workspace;
  return (
    <div className="vid-length">
      <span className="vid-label">Length</span>
      <p className="gen-hint">
        {oneDecimal(laneLengthSecs("start", inputs))} s · {framesFor(laneLengthSecs("start", inputs))} frames
        {state.lengthSource === "narration" && startNarration !== null ? ` · narration ${oneDecimal(startNarration)} s` : ""}
      </p>
      <div className="gen-chip-row">
        <button
          type="button"
          className={`gen-option${state.lengthSource === "narration" ? " gen-option--on" : ""}`}
          disabled={startNarration === null}
          title={startNarration === null ? "This shot's passage has no measured narration yet." : undefined}
          onClick={() => service.useNarrationLength()}
        >
          {startNarration === null ? "Narration" : `Narration (${oneDecimal(startNarration)} s)`}
        </button>
        <button type="button" className={`gen-option${state.lengthSource === "manual" ? " gen-option--on" : ""}`} onClick={() => service.setManualDuration(state.manualDurationSecs)}>
          Manual
        </button>
      </div>
      <input
        type="range"
        aria-label="Clip length in seconds"
        min={MIN_CLIP_SECS}
        max={MAX_CLIP_SECS}
        step={0.1}
        value={state.lengthSource === "manual" ? state.manualDurationSecs : laneLengthSecs("start", inputs)}
        onChange={(event) => service.setManualDuration(Number(event.target.value))}
      />
      {startNarration === null && <p className="gen-hint">No measured narration for this passage — set the length by hand.</p>}
      <p className="gen-hint">Snapped up to the model’s frame grid (17k+5 at 24 fps).</p>
    </div>
  );
}
