// The shot workspace's top bar: back, the name, the paragraph anchor and its position, saving,
// the way to a clip and the more-actions menu.
import { Button } from "../../../ui/button";
import { anchorPosition, type AnchorPosition } from "../shot_ranges";
import { storyboardShots } from "../shots_service";
import { ChipIcon } from "./chip_icons";
import { positionBlockedReason } from "./shot_anchor";
import { MoreActions, TitleEditor } from "./shot_header";
import type { ShotWorkspaceModel } from "./use_shot_workspace";

const POSITIONS: ReadonlyArray<{ position: AnchorPosition; text: string; title: string }> = [
  { position: "start", text: "Start", title: "Show this shot from the top of the passage" },
  { position: "end", text: "End", title: "Show this shot during the second half of the passage" },
];

export function ShotWorkspaceHeader({ workspace }: { workspace: ShotWorkspaceModel }) {
  const { editor, state, shot, edits } = workspace;
  return (
    <header className="shot-header">
      <button type="button" className="sb-icon-button" aria-label="Back to Shots" title="Back to Shots" onClick={() => void workspace.goBack()}>
        <ChipIcon name="back" size={16} />
      </button>
      <span className="gen-section-heading">Shot workspace</span>
      <TitleEditor displayName={workspace.name} title={edits.title} onCommit={(title) => editor.edit({ title })} />
      <button type="button" className="sb-chip shot-anchor-chip" title="Change the paragraph anchor" onClick={workspace.openAnchorPicker}>
        <ChipIcon name="anchor" /> {workspace.label}
      </button>
      <div className="shot-position" role="group" aria-label="Anchor position">
        {POSITIONS.map(({ position, text, title }) => {
          const current = anchorPosition(shot.anchorPosition) === position;
          const blocked = current ? null : positionBlockedReason(shot, storyboardShots.shotsFor(shot.filePath), position);
          return (
            <button key={position} type="button" className={`gen-option${current ? " gen-option--on" : ""}`} aria-pressed={current} title={blocked ?? title} disabled={blocked !== null} onClick={() => void editor.setAnchorPosition(position)}>
              {text}
            </button>
          );
        })}
      </div>
      {state.dirty || state.saving ? (
        <Button size="sm" title="Save changes" loading={state.saving} onClick={() => void editor.save()}>
          {state.saving ? "Saving…" : "Save shot"}
        </Button>
      ) : (
        <span className="gen-hint">All changes saved</span>
      )}
      {workspace.canMakeVideo && (
        <Button size="sm" variant="secondary" title="Turn this shot's still into a clip" onClick={workspace.openVideo}>
          <ChipIcon name="film" /> Make video
        </Button>
      )}
      <MoreActions onDelete={() => void workspace.deleteShot()} />
    </header>
  );
}
