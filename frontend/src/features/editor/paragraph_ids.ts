// Paragraph identity: every paragraph carries an id of its own that narration,
// storyboard anchors and the tool bridge hold on to. The first paragraph holding an id
// keeps it; an empty id or a later duplicate gets a new one.
import type { Node as PmNode } from "@tiptap/pm/model";
import type { Transaction } from "@tiptap/pm/state";
import { NodeAttrsStep } from "./node_attrs_step";

const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
const ID_LENGTH = 8;

export type RandomFill = (bytes: Uint8Array) => void;

const cryptoFill: RandomFill = (bytes) => {
  crypto.getRandomValues(bytes);
};

/** "p_" and 8 characters of the URL-safe alphabet, each drawn uniformly (64 divides 256). */
export function drawParagraphId(fill: RandomFill = cryptoFill): string {
  const bytes = new Uint8Array(ID_LENGTH);
  fill(bytes);
  let id = "p_";
  for (const byte of bytes) id += ALPHABET[byte & 63];
  return id;
}

export interface ParagraphIdFix {
  pos: number;
  id: string;
}

/** The paragraphs whose id must change, in document order, with their new ids. */
export function paragraphIdFixes(doc: PmNode, fill: RandomFill = cryptoFill): ParagraphIdFix[] {
  const seen = new Set<string>();
  const positions: number[] = [];
  doc.descendants((node, pos) => {
    if (node.type.name !== "paragraph") return true;
    const id: unknown = node.attrs.id;
    if (typeof id !== "string" || id === "" || seen.has(id)) positions.push(pos);
    else seen.add(id);
    // Paragraphs hold inline content only; nothing below them can be a paragraph.
    return false;
  });
  return positions.map((pos) => {
    let id = drawParagraphId(fill);
    while (seen.has(id)) id = drawParagraphId(fill);
    seen.add(id);
    return { pos, id };
  });
}

/** All fixes in one step, so a document that needs an id on every paragraph costs its length once. */
export function applyParagraphIdFixes(tr: Transaction, fixes: ParagraphIdFix[]): Transaction {
  return fixes.length === 0 ? tr : tr.step(new NodeAttrsStep(fixes.map(({ pos, id }) => ({ pos, attr: "id", value: id }))));
}
