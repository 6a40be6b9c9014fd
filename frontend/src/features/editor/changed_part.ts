// Where a place in a document is after the document was replaced by another version of it:
// the versions share a beginning and an end, and only the part between them changed. Blocks
// compare by their kind and text, not by their attributes: a version read again from its
// markdown gives its paragraphs new ids, and is still the same text.
import type { Fragment, Node as PmNode } from "@tiptap/pm/model";

/** The changed part: from `start` to `endBefore` in the old version, to `endAfter` in the new one. */
export interface ChangedPart {
  start: number;
  endBefore: number;
  endAfter: number;
}

function sameKind(a: PmNode, b: PmNode): boolean {
  return a.type === b.type && (!a.isText || a.sameMarkup(b));
}

function commonLength(a: string, b: string, fromEnd: boolean): number {
  const length = Math.min(a.length, b.length);
  let n = 0;
  while (n < length && (fromEnd ? a[a.length - 1 - n] === b[b.length - 1 - n] : a[n] === b[n])) n += 1;
  return n;
}

// The first position at which the fragments differ, or null when they do not.
function diffStart(a: Fragment, b: Fragment, pos: number): number | null {
  for (let index = 0; ; index += 1) {
    if (index === a.childCount || index === b.childCount) return a.childCount === b.childCount ? null : pos;
    const childA = a.child(index);
    const childB = b.child(index);
    if (childA === childB) {
      pos += childA.nodeSize;
      continue;
    }
    if (!sameKind(childA, childB)) return pos;
    if (childA.isText) {
      const same = commonLength(childA.text ?? "", childB.text ?? "", false);
      if (same < childA.nodeSize || same < childB.nodeSize) return pos + same;
    } else {
      const inner = diffStart(childA.content, childB.content, pos + 1);
      if (inner !== null) return inner;
    }
    pos += childA.nodeSize;
  }
}

// The last positions, in each fragment, after which they are the same to their ends.
function diffEnd(a: Fragment, b: Fragment, posA: number, posB: number): { a: number; b: number } | null {
  for (let indexA = a.childCount, indexB = b.childCount; ; ) {
    if (indexA === 0 || indexB === 0) return indexA === indexB ? null : { a: posA, b: posB };
    indexA -= 1;
    indexB -= 1;
    const childA = a.child(indexA);
    const childB = b.child(indexB);
    if (childA === childB) {
      posA -= childA.nodeSize;
      posB -= childB.nodeSize;
      continue;
    }
    if (!sameKind(childA, childB)) return { a: posA, b: posB };
    if (childA.isText) {
      const same = commonLength(childA.text ?? "", childB.text ?? "", true);
      if (same < childA.nodeSize || same < childB.nodeSize) return { a: posA - same, b: posB - same };
    } else {
      const inner = diffEnd(childA.content, childB.content, posA - 1, posB - 1);
      if (inner !== null) return inner;
    }
    posA -= childA.nodeSize;
    posB -= childB.nodeSize;
  }
}

/** The part that differs between two versions of a document; null when they hold the same. */
export function changedPart(before: PmNode, after: PmNode): ChangedPart | null {
  const start = diffStart(before.content, after.content, 0);
  if (start === null) return null;
  const end = diffEnd(before.content, after.content, before.content.size, after.content.size) ?? { a: start, b: start };
  // A repeated run of text can be matched by both the beginning and the end: the end gives way.
  const overlap = start - Math.min(end.a, end.b);
  return overlap > 0 ? { start, endBefore: end.a + overlap, endAfter: end.b + overlap } : { start, endBefore: end.a, endAfter: end.b };
}

/** Where `position` of the old version is in the new one: between the same characters, or at the end of the changed part that held it. */
export function positionAfter(change: ChangedPart | null, position: number): number {
  if (change === null || position <= change.start) return position;
  if (position >= change.endBefore) return position - change.endBefore + change.endAfter;
  return change.endAfter;
}
