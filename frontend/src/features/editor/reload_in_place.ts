// A newer version of the open file (another program's or an agent's) set into the editor the
// writer is in. The editor stays, so the focus and the scroll stay with it, and the caret
// keeps its position, within the new text: typing goes on in the document.
import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import type { DocumentSaveController } from "./save_controller";

/**
 * Sets the version read from disk, whose text is `diskText`, with `setContent` (no undo entry,
 * no save) and takes it as the file's loaded text. Answers false, and sets nothing, when the
 * writer has typed since the file was read: their edits win, and the save that writes them
 * over the change tells them so.
 */
export function reloadInPlace(editor: Editor, save: DocumentSaveController | null, diskText: string, setContent: () => void): boolean {
  if (save?.isDirty === true) return false;
  const { anchor, head } = editor.state.selection;
  setContent();
  const { doc } = editor.state;
  const at = (position: number) => doc.resolve(Math.min(position, doc.content.size));
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.between(at(anchor), at(head))).setMeta("addToHistory", false));
  save?.acknowledgeDiskText(diskText);
  save?.markClean();
  return true;
}
