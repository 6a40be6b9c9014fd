// The `paragraphId` extension: keeps paragraph ids unique and present after every
// change that may bring paragraphs (a split, a paste, a duplicate), in the same undo
// step as that change.
import { Extension } from "@tiptap/core";
import { Plugin, PluginKey, type Transaction } from "@tiptap/pm/state";
import { AddMarkStep, AddNodeMarkStep, RemoveMarkStep, RemoveNodeMarkStep, ReplaceAroundStep, ReplaceStep, type Step } from "@tiptap/pm/transform";
import type { Slice } from "@tiptap/pm/model";
import { applyParagraphIdFixes, paragraphIdFixes, type RandomFill } from "./paragraph_ids";

export const PARAGRAPH_ID_KEY = new PluginKey("paragraphId");

export interface ParagraphIdOptions {
  /** The random source of new ids; the page's cryptographic one unless a test gives another. */
  fill: RandomFill | undefined;
}

function sliceHasParagraph(slice: Slice): boolean {
  let found = false;
  slice.content.descendants((node) => {
    if (node.type.name === "paragraph") found = true;
    return !found;
  });
  return found;
}

/** Typing and mark changes cannot bring a paragraph; skipping them keeps keystrokes cheap. */
export function mayBringParagraphs(step: Step): boolean {
  if (step instanceof ReplaceStep || step instanceof ReplaceAroundStep) return sliceHasParagraph(step.slice);
  return !(step instanceof AddMarkStep || step instanceof RemoveMarkStep || step instanceof AddNodeMarkStep || step instanceof RemoveNodeMarkStep);
}

function isOwn(tr: Transaction): boolean {
  return tr.getMeta(PARAGRAPH_ID_KEY) === true;
}

export const ParagraphId = Extension.create<ParagraphIdOptions>({
  name: "paragraphId",

  addOptions() {
    return { fill: undefined };
  },

  addGlobalAttributes() {
    return [
      {
        types: ["paragraph"],
        attributes: {
          id: {
            default: null,
            // A split gives the second half no id, so it gets a fresh one.
            keepOnSplit: false,
            parseHTML: (element) => element.getAttribute("data-paragraph-id"),
            renderHTML: (attributes) => (typeof attributes.id === "string" && attributes.id !== "" ? { "data-paragraph-id": attributes.id } : {}),
          },
        },
      },
    ];
  },

  onCreate() {
    const { state, view } = this.editor;
    const fixes = paragraphIdFixes(state.doc, this.options.fill);
    if (fixes.length === 0) return;
    const tr = applyParagraphIdFixes(state.tr, fixes).setMeta(PARAGRAPH_ID_KEY, true).setMeta("addToHistory", false).setMeta("preventUpdate", true);
    view.dispatch(tr);
  },

  addProseMirrorPlugins() {
    const fill = this.options.fill;
    return [
      new Plugin({
        key: PARAGRAPH_ID_KEY,
        appendTransaction(transactions, _oldState, newState) {
          const triggering = transactions.filter((tr) => tr.docChanged && !isOwn(tr));
          if (!triggering.some((tr) => tr.steps.some(mayBringParagraphs))) return null;
          const fixes = paragraphIdFixes(newState.doc, fill);
          if (fixes.length === 0) return null;
          const tr = applyParagraphIdFixes(newState.tr, fixes).setMeta(PARAGRAPH_ID_KEY, true);
          if (triggering.every((t) => t.getMeta("addToHistory") === false)) tr.setMeta("addToHistory", false);
          return tr;
        },
      }),
    ];
  },
});
