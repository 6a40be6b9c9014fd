// The tree as the views use it: items built from the flat node list of the native
// side, with their paths, and the lookups between ids and paths. Node ids are made up
// anew on every read, so nothing outside one load keeps an id; paths are the identity.
import type { TreeNode } from "../../bindings/types";

export type ItemType = "file" | "folder";

export interface TreeItem {
  id: string;
  /** The holding folder's id, or null at the top. */
  parent: string | null;
  droppable: boolean;
  text: string;
  data: { type: ItemType; path: string };
}

export interface TreeIndex {
  items: TreeItem[];
  byId: Map<string, TreeItem>;
  idByPath: Map<string, string>;
  /** Children of each folder id ("" for the top), folders first, then by name. */
  children: Map<string, TreeItem[]>;
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

function compareItems(a: TreeItem, b: TreeItem): number {
  if (a.droppable !== b.droppable) return a.droppable ? -1 : 1;
  return collator.compare(a.text, b.text);
}

/** Builds the items; the list comes parents before children, as the native side sends it. */
export function buildTreeIndex(nodes: TreeNode[]): TreeIndex {
  const byId = new Map<string, TreeItem>();
  const idByPath = new Map<string, string>();
  const children = new Map<string, TreeItem[]>();
  const items: TreeItem[] = [];
  for (const node of nodes) {
    const parent = node.parent_id !== null ? byId.get(node.parent_id) : undefined;
    const path = parent === undefined ? node.name : `${parent.data.path}/${node.name}`;
    const type: ItemType = node.node_type === "folder" ? "folder" : "file";
    const item: TreeItem = { id: node.id, parent: parent?.id ?? null, droppable: type === "folder", text: node.name, data: { type, path } };
    items.push(item);
    byId.set(item.id, item);
    idByPath.set(path, item.id);
    const key = item.parent ?? "";
    const siblings = children.get(key);
    if (siblings === undefined) children.set(key, [item]);
    else siblings.push(item);
  }
  for (const siblings of children.values()) siblings.sort(compareItems);
  return { items, byId, idByPath, children };
}

/** The rows to draw: a depth-first walk that enters only the expanded folders. */
export function visibleRows(index: TreeIndex, expanded: ReadonlySet<string>): Array<{ item: TreeItem; depth: number }> {
  const rows: Array<{ item: TreeItem; depth: number }> = [];
  const walk = (key: string, depth: number) => {
    for (const item of index.children.get(key) ?? []) {
      rows.push({ item, depth });
      if (item.droppable && expanded.has(item.data.path)) walk(item.id, depth + 1);
    }
  };
  walk("", 0);
  return rows;
}

export function parentPathOf(path: string): string | null {
  const slash = path.lastIndexOf("/");
  return slash < 0 ? null : path.slice(0, slash);
}

/** The path of `name` inside the folder `parentPath`, or at the top when it is null. */
export function childPath(parentPath: string | null, name: string): string {
  return parentPath === null ? name : `${parentPath}/${name}`;
}

/** The route of a file opened by path: every "/" of the path turned into "-". */
export function fileRouteByPath(projectId: string, path: string): string {
  return `/project/${encodeURIComponent(projectId)}/file/${encodeURIComponent(path.replaceAll("/", "-"))}`;
}

export function fileRouteByNode(projectId: string, nodeId: string): string {
  return `/project/${encodeURIComponent(projectId)}/file/${encodeURIComponent(nodeId)}`;
}

/** What a route carries so the file view knows which file to show. */
export interface OpenFileState {
  filePath: string;
  fileName: string;
}

export function isOpenFileState(value: unknown): value is OpenFileState {
  if (typeof value !== "object" || value === null) return false;
  const record = value as Record<string, unknown>;
  return typeof record.filePath === "string" && typeof record.fileName === "string";
}
