// The hint an empty screenplay block shows ("Action...", "Character", a title page
// field's name). Each block's own view marks itself when it is empty, so a key typed
// touches only the block it changes: hints kept as decorations of the whole script cost
// every block a look through all of them at every key.
import type { NodeViewRenderer } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { DOMSerializer } from "@tiptap/pm/model";
import type { NodeView } from "@tiptap/pm/view";
import { placeholderFor } from "./block_kinds";

const EMPTY_CLASS = "is-empty";
const HINT_ATTRIBUTE = "data-placeholder";

class HintedBlockView implements NodeView {
  readonly dom: HTMLElement;
  readonly contentDOM: HTMLElement;
  #node: PmNode;

  constructor(node: PmNode) {
    // The schema's own serializer, made once per schema, draws the block as it would without a view.
    const render = DOMSerializer.fromSchema(node.type.schema).nodes[node.type.name];
    if (render === undefined) throw new Error(`${node.type.name} has no rendering`);
    const { dom, contentDOM } = DOMSerializer.renderSpec(document, render(node));
    this.dom = dom as HTMLElement;
    this.contentDOM = (contentDOM ?? dom) as HTMLElement;
    this.#node = node;
    this.#showHint();
  }

  /** A change of the block's attributes renders it anew, as a block without a view of its own would. */
  update(node: PmNode): boolean {
    if (!node.sameMarkup(this.#node)) return false;
    this.#node = node;
    this.#showHint();
    return true;
  }

  #showHint(): void {
    const empty = this.#node.childCount === 0;
    this.dom.classList.toggle(EMPTY_CLASS, empty);
    if (empty) this.dom.setAttribute(HINT_ATTRIBUTE, placeholderFor(this.#node.type.name, this.#node.attrs.field));
    else this.dom.removeAttribute(HINT_ATTRIBUTE);
  }
}

export const hintedBlockView: NodeViewRenderer = ({ node }) => new HintedBlockView(node);
