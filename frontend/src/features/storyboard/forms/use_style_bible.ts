// The style bible of a project for one mounted view; edits live until saved or left.
import { useEffect, useState } from "react";
import { useServiceSnapshot } from "../../engines/use_service";
import { StyleBibleEditor } from "./style_bible_editor";

export function useStyleBible(projectId: string) {
  const [editor] = useState(() => new StyleBibleEditor(projectId));
  useEffect(() => {
    void editor.open();
    return () => editor.close();
  }, [editor]);
  const state = useServiceSnapshot(editor);
  return { ...state, setStyle: editor.setStyle, applyPreset: editor.applyPreset, applyCatalogSeed: editor.applyCatalogSeed, save: editor.save };
}
