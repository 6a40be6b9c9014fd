// The project's file tree in the left sidebar: rows, selection, the add dialog, inline
// renaming, deletion and the context menus. State lives in the project's controller.
import { useEffect, useState } from "react";
import { AddNodeDialog } from "./add_node_dialog";
import { acquireFileTree, releaseFileTree, type FileTreeController } from "./file_tree_controller";
import { TreeContextMenu } from "./tree_context_menu";
import { visibleRows } from "./tree_items";
import { TreeLoadStatus } from "./tree_load_status";
import { TreeRow } from "./tree_row";
import { useFileTreeView } from "./use_file_tree_view";
import "./files.css";

/** The project's tree for as long as this panel shows it. */
export function FileTree({ projectId, active }: { projectId: string; active: boolean }) {
  const [held, setHeld] = useState<FileTreeController | null>(null);
  useEffect(() => {
    const controller = acquireFileTree(projectId);
    setHeld(controller);
    return () => releaseFileTree(controller);
  }, [projectId]);
  if (held?.projectId !== projectId) return null;
  return <FileTreeView controller={held} projectId={projectId} active={active} />;
}

function FileTreeView({ controller, projectId, active }: { controller: FileTreeController; projectId: string; active: boolean }) {
  const tree = useFileTreeView(controller, projectId, active);
  const { snapshot } = tree;
  return (
    <div className="files-tree">
      <div className="files-tree__header">
        <h2 className="files-tree__title">Files</h2>
        <button type="button" className="files-tree__add" title="Add folder or file" disabled={snapshot.loading} onClick={() => tree.setAdding({ parentPath: null, parentName: null, type: "file" })}>
          +
        </button>
      </div>
      <TreeLoadStatus snapshot={snapshot} controller={controller} />
      {snapshot.index !== null && (
        <div className="files-tree__rows" role="tree" aria-label="Files" onContextMenu={tree.spaceMenu}>
          {visibleRows(snapshot.index, snapshot.expanded).map(({ item, depth }) => (
            <TreeRow key={item.data.path} tree={tree} item={item} depth={depth} />
          ))}
        </div>
      )}
      <AddNodeDialog request={tree.adding} onClose={() => tree.setAdding(null)} onAdd={tree.add} />
      <TreeContextMenu at={tree.menu} onClose={tree.closeMenu} />
    </div>
  );
}
