// The video workspace's Motion: camera move, pacing, the subject's action, notes, and the prompt
// they make with the shot's description.
import { ChipChoice } from "./chip_choice";
import { CAMERA_MOVES, PACINGS } from "./motion";
import type { VideoWorkspaceModel } from "./use_video_workspace";

export function MotionSection({ workspace }: { workspace: VideoWorkspaceModel }) {
  const { service, state } = workspace;
  return (
    <section className="vid-section">
      <h3 className="gen-section-heading">Motion</h3>
      <ChipChoice label="Camera" choices={CAMERA_MOVES} current={state.motion.cameraMove} onPick={(cameraMove) => service.setMotion({ cameraMove })} />
      <ChipChoice label="Pacing" choices={PACINGS} current={state.motion.pacing} onPick={(pacing) => service.setMotion({ pacing })} />
      <label className="vid-field">
        Subject action
        <input value={state.motion.subjectAction} placeholder="he raises the lamp" onChange={(event) => service.setMotion({ subjectAction: event.target.value })} />
      </label>
      <label className="vid-field">
        Notes
        <input value={state.motion.notes} placeholder="rain on the lens" onChange={(event) => service.setMotion({ notes: event.target.value })} />
      </label>
      <details open className="vid-prompt">
        <summary>Prompt</summary>
        <p className="gen-hint">The prompt sent to the video model — the shot's description plus the motion you add here.</p>
        <pre>{workspace.prompts.start}</pre>
      </details>
    </section>
  );
}
