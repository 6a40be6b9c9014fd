// When a document's view closes, tiptap's content component gives the editor back before it
// lets go, which hands ProseMirror its plain node views: ProseMirror then draws every block of
// the document again in the page. Drawn where the writer sees it, that costs the web view about
// 40 s for a document of 75,000 blocks, and the document clicked next waits for it; hidden, it
// costs a twelfth. So the editor's page is hidden as its view goes, before the content component
// lets go; when React mounts the same view again (its checks in development), it is shown.
import type { Editor } from "@tiptap/core";
import { useLayoutEffect } from "react";

/** Hides the editor's page as its view closes. Call it in the component that renders its `EditorContent`. */
export function useHiddenAsItCloses(editor: Editor | null): void {
  // A component's layout cleanup runs before those of the components it renders.
  useLayoutEffect(() => {
    if (editor === null || editor.isDestroyed) return undefined;
    const page = editor.view.dom;
    page.style.removeProperty("display");
    return () => {
      page.style.display = "none";
    };
  }, [editor]);
}
