// Scene headings are numbered 1, 2, 3… in document order after every change; numbers
// read from a file give way to the running ones. The renumbering stays out of undo.
import { Extension } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type Transaction } from "@tiptap/pm/state";
import { NodeAttrsStep } from "../editor/node_attrs_step";

/** The scene headings whose number is not their place, with the number each should carry. */
export function sceneNumberFixes(doc: PmNode): Array<{ pos: number; number: string }> {
  const fixes: Array<{ pos: number; number: string }> = [];
  let count = 0;
  doc.forEach((block, pos) => {
    if (block.type.name !== "sceneHeading") return;
    count += 1;
    const number = String(count);
    if (block.attrs.sceneNumber !== number) fixes.push({ pos, number });
  });
  return fixes;
}

export const sceneNumberKey = new PluginKey("sceneNumbers");

export function sceneNumberPlugin(): Plugin {
  return new Plugin({
    key: sceneNumberKey,
    appendTransaction(transactions, _old, state): Transaction | null {
      if (!transactions.some((tr) => tr.docChanged)) return null;
      const fixes = sceneNumberFixes(state.doc);
      if (fixes.length === 0) return null;
      // One step for all of them: a script from another program has none numbered yet.
      const step = new NodeAttrsStep(fixes.map(({ pos, number }) => ({ pos, attr: "sceneNumber", value: number })));
      return state.tr.step(step).setMeta("addToHistory", false);
    },
  });
}

export const SceneNumbers = Extension.create({
  name: "sceneNumbers",
  addProseMirrorPlugins: () => [sceneNumberPlugin()],
});
