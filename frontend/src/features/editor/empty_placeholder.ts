// The placeholder of an empty document. Only an empty document gets a decoration, so
// typing in a long one leaves the view nothing to compare.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";

export const EmptyPlaceholder = Extension.create<{ placeholder: string }>({
  name: "emptyPlaceholder",

  addOptions() {
    return { placeholder: "" };
  },

  addProseMirrorPlugins() {
    const placeholder = this.options.placeholder;
    return [
      new Plugin({
        key: new PluginKey("emptyPlaceholder"),
        props: {
          decorations: ({ doc }) => {
            const first = doc.firstChild;
            if (doc.childCount !== 1 || first === null || !first.isTextblock || first.content.size > 0) return DecorationSet.empty;
            return DecorationSet.create(doc, [Decoration.node(0, first.nodeSize, { class: "is-editor-empty", "data-placeholder": placeholder })]);
          },
        },
      }),
    ];
  },
});
