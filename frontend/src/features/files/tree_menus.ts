// What the file tree's context menus offer, and the question before a delete.
import type { MenuItem } from "../../ui/menu";
import { fileKind } from "./file_kinds";
import type { TreeItem } from "./tree_items";

export interface ItemMenuActions {
  newFile: () => void;
  rename: () => void;
  remove: () => void;
}

/** A folder takes new files; an image file keeps its name, so it has no Rename. */
export function itemMenuItems(item: Pick<TreeItem, "droppable" | "text">, actions: ItemMenuActions): MenuItem[] {
  const items: MenuItem[] = [];
  if (item.droppable) items.push({ label: "New File…", onSelect: actions.newFile });
  if (fileKind(item.text) !== "image" || item.droppable) items.push({ label: "Rename…", onSelect: actions.rename });
  items.push({ separator: true }, { label: "Delete", onSelect: actions.remove });
  return items;
}

export function deleteQuestion(item: Pick<TreeItem, "droppable" | "text">): string {
  return item.droppable ? `Are you sure you want to delete the folder "${item.text}" and all its contents?` : `Are you sure you want to delete "${item.text}"?`;
}
