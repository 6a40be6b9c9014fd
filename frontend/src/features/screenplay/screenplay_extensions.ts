// Everything the screenplay editor is made of: only screenplay blocks (no plain
// paragraphs), emphasis, links that never open on a click, undo, the element keys,
// scene numbers. Empty blocks show their hints through their own views (empty_block_hint).
import { Extension, type Extensions } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { enterCommand, tabCommand } from "./element_keys";
import { SceneNumbers } from "./scene_numbers";
import { SCREENPLAY_NODES } from "./screenplay_nodes";

const TabCycleKeymap = Extension.create({
  name: "tabCycleKeymap",
  // Ahead of the editor's own Enter, which would split a block into two of its kind.
  priority: 1000,
  addKeyboardShortcuts() {
    return {
      Enter: ({ editor }) => enterCommand(editor.state, editor.view.dispatch),
      Tab: ({ editor }) => tabCommand(1)(editor.state, editor.view.dispatch),
      "Shift-Tab": ({ editor }) => tabCommand(-1)(editor.state, editor.view.dispatch),
    };
  },
});

export function screenplayExtensions(): Extensions {
  return [
    StarterKit.configure({
      paragraph: false,
      heading: false,
      blockquote: false,
      bulletList: false,
      orderedList: false,
      listItem: false,
      listKeymap: false,
      codeBlock: false,
      code: false,
      strike: false,
      horizontalRule: false,
      trailingNode: false,
      link: { openOnClick: false, autolink: true, linkOnPaste: true },
    }),
    ...SCREENPLAY_NODES,
    SceneNumbers,
    TabCycleKeymap,
  ];
}
