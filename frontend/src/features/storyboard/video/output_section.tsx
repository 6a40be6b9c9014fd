// The video workspace's Output: the workflow, the clip's length or the pair's passage, quality,
// seed, and what stands in the render's way.
import { GpuWaitingNotice } from "../generation/gpu_waiting_notice";
import { QUALITY_TIERS } from "../generation/output_sizes";
import { SeedControl } from "../generation/seed_control";
import { latestSeed } from "../generation/seeds";
import { ChipChoice } from "./chip_choice";
import { ClipLength } from "./clip_length";
import { PairPassage } from "./pair_passage";
import type { VideoWorkspaceModel } from "./use_video_workspace";
import { WORKFLOWS, workflowBlockedReason } from "./video_lanes";

const UNLOCKED_HINT = "Unlocked. A fresh seed is rolled for every clip.";
const QUALITY_CHOICES = QUALITY_TIERS.map((tier) => ({ value: tier.id, label: tier.label }));

export function OutputSection({ workspace }: { workspace: VideoWorkspaceModel }) {
  const { service, state } = workspace;
  return (
    <section className="vid-section">
      <h3 className="gen-section-heading">Output</h3>
      <ChipChoice label="Workflow" choices={WORKFLOWS} current={state.workflow} blocked={(workflow) => workflowBlockedReason(workflow, workspace.hasStartStill, workspace.references.length)} onPick={(workflow) => service.setWorkflow(workflow)} />
      {!workspace.isPair ? <ClipLength workspace={workspace} /> : <PairPassage workspace={workspace} />}
      <ChipChoice label="Quality" choices={QUALITY_CHOICES} current={state.qualityTier} onPick={(tier) => service.setQuality(tier)} />
      <p className="gen-hint">Draft renders a 480p canvas, Final 768p.</p>
      <SeedControl latestSeed={latestSeed([...state.lanes.start.clips, ...state.lanes.end.clips])} lockedSeed={state.lockedSeed} onLockChange={(seed) => service.setLockedSeed(seed)} unlockedHint={UNLOCKED_HINT} />
      {workspace.aspect !== null && <p className="vid-warning">{workspace.aspect}</p>}
      <GpuWaitingNotice />
    </section>
  );
}
