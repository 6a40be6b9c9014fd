// The editor's side of pasting: every pasted HTML fragment is cleaned before the
// parser reads it, and large or markdown-like pastes are converted by us on the next
// frame, the large ones behind an overlay.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import { cleanPastedHtml } from "./markdown/paste_html";
import { pastedContentHtml, planPaste } from "./paste_plan";

export const LARGE_PASTE_OVERLAY = "Processing large paste...";

export interface PasteHandlingOptions {
  /** Shows (text) or removes (null) the overlay; showing must paint before the next frame. */
  setOverlay: (text: typeof LARGE_PASTE_OVERLAY | null) => void;
  nextFrame: (run: () => void) => void;
}

export const PasteHandling = Extension.create<PasteHandlingOptions>({
  name: "pasteHandling",

  addOptions() {
    return { setOverlay: () => {}, nextFrame: (run) => void requestAnimationFrame(() => run()) };
  },

  addProseMirrorPlugins() {
    const { editor } = this;
    const { setOverlay, nextFrame } = this.options;
    return [
      new Plugin({
        key: new PluginKey("pasteHandling"),
        props: {
          transformPastedHTML: cleanPastedHtml,
          handlePaste: (_view, event) => {
            const plain = event.clipboardData?.getData("text/plain") ?? "";
            const html = event.clipboardData?.getData("text/html") ?? "";
            const plan = planPaste(plain, html);
            if (!plan.takeOver) return false;
            event.preventDefault();
            if (plan.overlay) setOverlay(LARGE_PASTE_OVERLAY);
            nextFrame(() => {
              if (!editor.isDestroyed) editor.chain().focus().insertContent(pastedContentHtml(plain, html), { parseOptions: { preserveWhitespace: false } }).run();
              if (plan.overlay) setOverlay(null);
            });
            return true;
          },
        },
      }),
    ];
  },
});
