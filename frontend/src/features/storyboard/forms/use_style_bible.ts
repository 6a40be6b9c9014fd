// The style bible of a project for one mounted view; edits live until saved or left.
import { useEffect, useState } from "react";
import { useServiceSnapshot } from "../../../ipc/use_service_snapshot";
import { StyleBibleEditor } from "./style_bible_editor";

/** A view that may not need the bible (any asset but the cover) passes enabled false and reads nothing. */
export function useStyleBible(projectId: string, enabled = true) {
  const [editor] = useState(() => new StyleBibleEditor(projectId));
  useEffect(() => {
    if (!enabled) return;
    void editor.open();
    return () => editor.close();
  }, [editor, enabled]);
  const state = useServiceSnapshot(editor);
  return { ...state, setStyle: editor.setStyle, applyPreset: editor.applyPreset, applyCatalogSeed: editor.applyCatalogSeed, save: editor.save };
}
