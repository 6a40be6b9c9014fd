// Editing the link under the selection, from the toolbar's "Link" button and from its
// shortcut: the question "Enter URL:" in the app's dialog, prefilled with the current link.
import { Extension, type Editor } from "@tiptap/core";
import { ConfirmService } from "../../shell/confirm_service";
import { linkAction } from "./link_answer";

export async function editLink(editor: Editor): Promise<void> {
  const current = editor.getAttributes("link").href as string | undefined;
  const action = linkAction(await ConfirmService.prompt("Link", "Enter URL:", current ?? ""));
  if (action.kind === "keep" || editor.isDestroyed) return;
  const chain = editor.chain().focus().extendMarkRange("link");
  if (action.kind === "remove") chain.unsetLink().run();
  else chain.setLink({ href: action.href }).run();
}

/** Ctrl+K (Cmd+K) does what the toolbar's "Link (Cmd+K)" does, where the toolbar would show. */
export const LinkShortcut = Extension.create({
  name: "linkShortcut",
  addKeyboardShortcuts() {
    return {
      "Mod-k": () => {
        const { editor } = this;
        if (!editor.isEditable || (editor.state.selection.empty && !editor.isActive("link"))) return false;
        void editLink(editor);
        return true;
      },
    };
  },
});
