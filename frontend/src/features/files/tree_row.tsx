// One row of the file tree: a folder or file button, or the inline rename field in its place.
import type { TreeItem } from "./tree_items";
import type { FileTreeViewModel } from "./use_file_tree_view";

export function TreeRow({ tree, item, depth }: { tree: FileTreeViewModel; item: TreeItem; depth: number }) {
  const { snapshot, renaming } = tree;
  const open = item.droppable && snapshot.expanded.has(item.data.path);
  const selected = snapshot.selectedPath === item.data.path;
  return (
    <div role="treeitem" aria-selected={selected} aria-expanded={item.droppable ? open : undefined} data-path={item.data.path}>
      {renaming?.path === item.data.path ? (
        <input
          className="files-row__rename"
          style={{ marginLeft: 8 + depth * 12 }}
          aria-label="New name"
          value={renaming.text}
          autoFocus
          onChange={(event) => tree.setRenaming({ path: item.data.path, text: event.target.value })}
          onKeyDown={tree.renameKeys}
          onBlur={() => void tree.commitRename()}
        />
      ) : (
        <button
          type="button"
          className={`files-row${selected ? " files-row--selected" : ""}`}
          style={{ paddingLeft: 8 + depth * 12 }}
          onClick={() => tree.click(item)}
          onContextMenu={(event) => tree.itemMenu(event, item)}
        >
          <span className={`files-row__chevron${open ? " files-row__chevron--open" : ""}`} aria-hidden>
            {item.droppable ? "›" : ""}
          </span>
          <span className="files-row__icon" aria-hidden>
            {item.droppable ? "▤" : "▫"}
          </span>
          <span className="files-row__name">{item.text}</span>
        </button>
      )}
    </div>
  );
}
