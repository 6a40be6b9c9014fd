// The shot workspace's actions on the stored shot: leaving with unsaved edits, deleting the
// shot, choosing its image and moving its anchor.
import type { StoryboardShot } from "../../../bindings/types";
import { ask } from "../../../ipc/facilities";
import { ConfirmService } from "../../shell/confirm_service";
import { failureMessage } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import { anchorPicker } from "../anchor_picker_service";
import { anchorPosition } from "../shot_ranges";
import { storyboardShots } from "../shots_service";
import { rangesForReanchor } from "./shot_anchor";
import type { ShotEditorService } from "./shot_editor_service";

/** Leaves at once without unsaved edits; with them, only once the writer agrees to drop them. */
export async function leaveShot(dirty: boolean, back: () => void): Promise<void> {
  if (dirty && !(await ask("Discard unsaved changes?", { title: "Discard changes", kind: "warning", okLabel: "Discard", cancelLabel: "Keep editing" }))) return;
  back();
}

export async function deleteShot(shot: Pick<StoryboardShot, "id" | "filePath">, back: () => void): Promise<void> {
  const confirmed = await ConfirmService.confirm({ title: "Delete shot", message: "Delete this shot? This cannot be undone.", confirmLabel: "Delete", confirmVariant: "danger" });
  if (!confirmed) return;
  const result = await storyboardShots.delete(shot.filePath, shot.id);
  if (result.status === "error") ToastService.show(`Couldn't delete shot. ${failureMessage(result)}`);
  else back();
}

export async function chooseShotImage(shotId: string, generationId: string): Promise<void> {
  const result = await storyboardShots.setChosenGeneration(shotId, generationId);
  if (result.status === "error") ToastService.show(`Couldn't set the shot image. ${failureMessage(result)}`);
}

export function openReanchor(projectId: string, shot: StoryboardShot, editor: ShotEditorService): void {
  void anchorPicker.open(projectId, shot.filePath, rangesForReanchor(shot.id, storyboardShots.shotsFor(shot.filePath)), {
    initialPosition: anchorPosition(shot.anchorPosition),
    initialSelection: { startParagraphId: shot.startParagraphId, endParagraphId: shot.endParagraphId },
    confirmLabel: "Update anchor",
    onConfirm: (choice) => void editor.reanchor(choice),
  });
}
