// A newer version of the open file (another program's or an agent's) set into the editor the
// writer is in. The editor stays, so the focus and the scroll stay with it, and the caret
// stays between the same characters (at the end of the change where the change took them
// away): typing goes on where the writer was.
import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { changedPart, positionAfter } from "./changed_part";
import type { DocumentSaveController } from "./save_controller";

/**
 * Sets the version read from disk, whose text is `diskText`, with `setContent` (no undo entry,
 * no save) and takes it as the file's loaded text. Answers false, and sets nothing, when the
 * writer has typed since the file was read: their edits win, and the save that writes them
 * over the change tells them so.
 */
export function reloadInPlace(editor: Editor, save: DocumentSaveController | null, diskText: string, setContent: () => void): boolean {
  if (save?.isDirty === true) return false;
  const { doc: before, selection } = editor.state;
  setContent();
  const { doc } = editor.state;
  const change = changedPart(before, doc);
  const at = (position: number) => doc.resolve(positionAfter(change, position));
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.between(at(selection.anchor), at(selection.head))).setMeta("addToHistory", false));
  save?.acknowledgeDiskText(diskText);
  save?.markClean();
  return true;
}
