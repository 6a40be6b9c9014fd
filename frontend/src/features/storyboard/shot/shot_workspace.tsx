// The shot workspace: one shot composed in freeform or compiled mode, its stills rendered,
// chosen and deleted, and its generation list published to the compositions rail.
import { PromptPreview } from "../prompt_preview";
import type { SurfaceViewProps } from "../surface_routes";
import { CompiledPanel } from "./compiled_panel";
import { ReferenceSummary } from "./reference_summary";
import { ShotComposer } from "./shot_composer";
import { ShotLoadState } from "./shot_load_states";
import { ShotStage } from "./shot_stage";
import { ShotWorkspaceHeader } from "./shot_workspace_header";
import { useShotWorkspace, type ShotWorkspaceModel } from "./use_shot_workspace";
import "../generation/generation.css";
import "./shot.css";

// The freeform prompt viewer's entry in the project's folded sections; it starts open.
const PROMPT_SECTION = "prompt";

export function ShotWorkspace(props: SurfaceViewProps) {
  const view = useShotWorkspace(props);
  if (view.status !== "ready") return <ShotLoadState status={view.status} back={props.back} />;
  const { workspace } = view;
  const referenceCount = workspace.mode === "compiled" ? (workspace.compile.preview?.compiled?.refs.length ?? 0) : workspace.references.length;
  return (
    <div className="shot-workspace">
      <ShotWorkspaceHeader workspace={workspace} />
      <div className="shot-columns">
        <section className="shot-left">
          <ShotComposition workspace={workspace} />
        </section>
        <section className="shot-right">
          <h3 className="gen-section-heading">Generations</h3>
          <ReferenceSummary references={workspace.mode === "compiled" ? [] : workspace.references} count={referenceCount} generations={workspace.rows.length} dropped={workspace.mode === "compiled" ? null : workspace.dropped} />
          <ShotStage
            generation={workspace.selected}
            chosen={workspace.selected !== null && workspace.selected.id === workspace.shot.chosenGenerationId}
            onChoose={() => workspace.selected !== null && void workspace.choose(workspace.selected.id)}
            onDelete={() => workspace.selected !== null && void workspace.deleteGeneration(workspace.selected.id)}
            loadSrc={workspace.loadSrc}
          />
        </section>
      </div>
      <ShotComposer workspace={workspace} referenceCount={referenceCount} />
    </div>
  );
}

/** The compiled shot's panel, or the freeform prompt as it will be sent. */
function ShotComposition({ workspace }: { workspace: ShotWorkspaceModel }) {
  const { editor, state } = workspace;
  if (workspace.mode === "compiled") {
    return <CompiledPanel shotPlan={workspace.shotPlan} onCompiledChange={(next) => editor.setCompiledShot(next)} assets={workspace.pkAssets} engine={workspace.engine} compile={workspace.compile} onOpen={workspace.openFix} />;
  }
  return <PromptPreview prompt={workspace.prompt} open={state.collapsedSections[PROMPT_SECTION] !== true} onOpenChange={(open) => editor.setSectionCollapsed(PROMPT_SECTION, !open)} />;
}
