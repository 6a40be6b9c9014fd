// The video workspace's Frames: the start and end images, and for a pair whether it renders one
// video or two clips.
import { FramePicker } from "./frame_picker";
import type { VideoWorkspaceModel } from "./use_video_workspace";

export function FramesSection({ workspace }: { workspace: VideoWorkspaceModel }) {
  const { service, state, split } = workspace;
  const endSource = state.endSourceShotId;
  return (
    <section className="vid-section">
      <h3 className="gen-section-heading">Frames</h3>
      <FramePicker label={split ? "Start image · start clip" : "Start image"} still={workspace.startStill} emptyText="No image picked" stills={workspace.startStills} ownShot onPick={(id) => service.setStartId(id)} />
      <FramePicker
        label={split ? "End image · end clip" : "End image"}
        still={workspace.endStill}
        emptyText={split ? "No image picked" : "First frame only"}
        stills={workspace.endStills}
        ownShot={endSource === (workspace.mateShot?.id ?? null)}
        onPick={(id) => service.setEndFrame(endSource, id)}
        source={{ shotId: endSource, candidates: state.candidateShots, onChange: (id) => service.setEndFrame(id, null), allowNone: !split }}
      />
      {workspace.isPair && <p className="gen-hint">{split ? "Two clips: each starts from its own image and covers its own half of the passage." : "One video for the whole passage: it starts on the start image and lands on the end image."}</p>}
    </section>
  );
}
