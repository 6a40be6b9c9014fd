// Attributes of many nodes set in one step. One attribute step per node copies the
// parent's children each time (and the transaction keeps every document in between),
// so repairing every block of a long document would cost its length squared; this step
// rebuilds each touched parent once. Positions do not move, so its map is empty.
import { Fragment, type Node as PmNode } from "@tiptap/pm/model";
import { Step, StepMap, StepResult, type Mappable } from "@tiptap/pm/transform";

export interface NodeAttrChange {
  /** The position just before the node. */
  pos: number;
  attr: string;
  value: unknown;
}

function withAttrs(node: PmNode, changes: readonly NodeAttrChange[], content: Fragment): PmNode {
  if (changes.length === 0) return node.copy(content);
  const attrs: Record<string, unknown> = { ...node.attrs };
  for (const { attr, value } of changes) attrs[attr] = value;
  return node.type.create(attrs, content, node.marks);
}

// `changes` sorted by position, all inside `parent`, whose content starts at `start`; each
// value replaced is added to `replaced` in their order. Null when a change is at no node.
function rebuild(parent: PmNode, start: number, changes: readonly NodeAttrChange[], replaced: unknown[]): Fragment | null {
  const children: PmNode[] = [];
  let next = 0;
  let pos = start;
  for (let index = 0; index < parent.childCount; index += 1) {
    const child = parent.child(index);
    const end = pos + child.nodeSize;
    const from = next;
    while (next < changes.length && changes[next]!.pos < end) next += 1;
    if (from === next) children.push(child);
    else {
      let inside = from;
      while (inside < next && changes[inside]!.pos === pos) inside += 1;
      if (child.isText || (inside < next && child.isLeaf)) return null;
      for (let own = from; own < inside; own += 1) replaced.push(child.attrs[changes[own]!.attr]);
      const content = inside === next ? child.content : rebuild(child, pos + 1, changes.slice(inside, next), replaced);
      if (content === null) return null;
      children.push(withAttrs(child, changes.slice(from, inside), content));
    }
    pos = end;
  }
  return next === changes.length ? Fragment.fromArray(children) : null;
}

// The document with the changes made and the values they replaced, or null.
function changed(doc: PmNode, changes: readonly NodeAttrChange[]): { doc: PmNode; replaced: unknown[] } | null {
  const replaced: unknown[] = [];
  const content = rebuild(doc, 0, changes, replaced);
  return content === null ? null : { doc: doc.copy(content), replaced };
}

export class NodeAttrsStep extends Step {
  readonly changes: readonly NodeAttrChange[];

  constructor(changes: readonly NodeAttrChange[]) {
    super();
    this.changes = [...changes].sort((a, b) => a.pos - b.pos);
  }

  apply(doc: PmNode): StepResult {
    const result = changed(doc, this.changes);
    return result === null ? StepResult.fail("No node at a position of the attribute step") : StepResult.ok(result.doc);
  }

  override getMap(): StepMap {
    return StepMap.empty;
  }

  invert(doc: PmNode): Step {
    const replaced = changed(doc, this.changes)?.replaced ?? [];
    return new NodeAttrsStep(this.changes.map(({ pos, attr }, index) => ({ pos, attr, value: replaced[index] })));
  }

  map(mapping: Mappable): Step | null {
    const mapped: NodeAttrChange[] = [];
    for (const change of this.changes) {
      const result = mapping.mapResult(change.pos, 1);
      if (!result.deletedAfter) mapped.push({ ...change, pos: result.pos });
    }
    return mapped.length === 0 ? null : new NodeAttrsStep(mapped);
  }

  // Steps are never sent or stored here; the JSON form is for logs.
  toJSON(): { stepType: string; changes: NodeAttrChange[] } {
    return { stepType: "nodeAttrs", changes: [...this.changes] };
  }
}
