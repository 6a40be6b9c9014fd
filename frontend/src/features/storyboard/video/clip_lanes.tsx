// The video workspace's right column: one lane of clips per open half.
import { progressText } from "../generation/render_progress";
import { ClipLane } from "./clip_lane";
import type { VideoWorkspaceModel } from "./use_video_workspace";
import { laneLengthSecs, laneSlotSecs, laneTitle, laneWarnings } from "./video_lanes";

export function ClipLanes({ workspace }: { workspace: VideoWorkspaceModel }) {
  const { service, state, halves, inputs, startNarration } = workspace;
  return (
    <div className="vid-right">
      {halves.map((half) => {
        const halfShot = service.halfShot(half);
        const lane = state.lanes[half];
        const slot = laneSlotSecs(half, inputs);
        const selected = service.selected(half);
        const chosenId = halfShot?.chosenVideoGenerationId ?? null;
        const chosenClip = lane.clips.find((clip) => clip.id === chosenId) ?? null;
        const length = laneLengthSecs(half, inputs);
        const manual = !workspace.isPair && state.lengthSource === "manual" && startNarration !== null ? { narrationSecs: startNarration, lengthSecs: length } : null;
        return (
          <ClipLane
            key={half}
            projectId={workspace.projectId}
            title={laneTitle(half, halves.length)}
            lengthSecs={length}
            clips={lane.clips}
            selected={selected}
            chosenId={chosenId}
            progressText={progressText(lane.comfyProgress)}
            gate={workspace.gate(half)}
            warnings={laneWarnings({ slotSecs: slot, chosenClip, manual })}
            onSelect={(clipId) => service.selectClip(half, clipId)}
            onToggleChosen={(clipId) => void service.toggleChosen(half, clipId)}
            onDelete={(clipId) => void service.deleteClip(half, clipId)}
            onGenerate={() => workspace.generate(half)}
          />
        );
      })}
    </div>
  );
}
