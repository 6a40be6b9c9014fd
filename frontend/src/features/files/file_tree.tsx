// The project's file tree in the left sidebar: rows, selection, the add dialog, inline
// renaming, deletion and the context menus. State lives in the project's controller.
import { useCallback, useEffect, useState, useSyncExternalStore, type KeyboardEvent, type MouseEvent } from "react";
import { useNavigate } from "react-router-dom";
import { ask } from "../../ipc/facilities";
import { Button } from "../../ui/button";
import type { MenuItem } from "../../ui/menu";
import { Spinner } from "../../ui/spinner";
import { isStoryboardPath, modeAfterOpeningFile } from "../frame/editor_mode";
import { useEditorMode } from "../frame/editor_mode_context";
import { checkNodeName } from "./file_names";
import { fileKind } from "./file_kinds";
import { acquireFileTree, OPEN_ADD_DIALOG, releaseFileTree, type FileTreeController } from "./file_tree_controller";
import { AddNodeDialog, type AddRequest } from "./add_node_dialog";
import { useOpenFile } from "./open_file";
import { TreeContextMenu, type MenuAt } from "./tree_context_menu";
import { fileRouteByNode, fileRouteByPath, lastSegment, visibleRows, type ItemType, type TreeItem } from "./tree_items";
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
  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot, controller.getSnapshot);
  const navigate = useNavigate();
  const { editorMode, setEditorMode } = useEditorMode();
  const openFile = useOpenFile(projectId);
  const [adding, setAdding] = useState<AddRequest | null>(null);
  const [renaming, setRenaming] = useState<{ path: string; text: string } | null>(null);
  const [menu, setMenu] = useState<MenuAt | null>(null);

  const openItem = useCallback(
    (item: TreeItem) => {
      setEditorMode(modeAfterOpeningFile(editorMode, item.text));
      navigate(fileRouteByNode(projectId, item.id), { state: { filePath: item.data.path, fileName: item.text } });
    },
    [navigate, projectId, editorMode, setEditorMode],
  );

  // The first panel to mount restores the view state and opens the remembered file.
  useEffect(() => {
    let live = true;
    void controller.open().then((file) => {
      if (live && file !== null && !isStoryboardPath(window.location.pathname, projectId)) {
        navigate(fileRouteByNode(projectId, file.id), { state: { filePath: file.data.path, fileName: file.text } });
      }
    });
    return () => {
      live = false;
    };
  }, [controller, navigate, projectId]);

  // A file opened by navigation becomes the selection.
  useEffect(() => {
    if (openFile === null || snapshot.index === null) return;
    // Only a change of the open file or of the tree moves the selection, not a click on a folder.
    if (snapshot.index.idByPath.has(openFile.filePath) && controller.getSnapshot().selectedPath !== openFile.filePath) controller.select(openFile.filePath);
  }, [openFile, snapshot.index, controller]);

  useEffect(() => {
    if (!active) return;
    const open = () => setAdding({ parentPath: null, parentName: null, type: "file" });
    window.addEventListener(OPEN_ADD_DIALOG, open);
    return () => window.removeEventListener(OPEN_ADD_DIALOG, open);
  }, [active]);

  const add = async (parentPath: string | null, name: string, type: ItemType) => {
    const result = await controller.create(parentPath, name, type);
    if (result.status === "error") {
      window.alert(`Failed to create ${type}: ${result.error}`);
      return;
    }
    setAdding(null);
    if (type === "file") {
      const filePath = parentPath === null ? name : `${parentPath}/${name}`;
      navigate(fileRouteByPath(projectId, filePath), { state: { filePath, fileName: name } });
    }
  };

  const commitRename = async () => {
    if (renaming === null) return;
    const { path, text } = renaming;
    setRenaming(null);
    const slash = path.lastIndexOf("/");
    const check = checkNodeName(text, slash < 0 ? null : path.slice(0, slash));
    if (check.kind === "empty") return;
    if (check.kind === "refused") {
      window.alert(check.sentence);
      return;
    }
    if (check.name === lastSegment(path)) return;
    const result = await controller.rename(path, check.name);
    if (result.status === "error") window.alert(`Failed to rename: ${result.error}`);
  };

  const remove = async (item: TreeItem) => {
    const message = item.droppable
      ? `Are you sure you want to delete the folder "${item.text}" and all its contents?`
      : `Are you sure you want to delete "${item.text}"?`;
    let yes = false;
    try {
      yes = await ask(message, { title: "Delete Confirmation", kind: "warning" });
    } catch (error) {
      console.error("[FileTree] the confirmation failed:", error);
    }
    if (!yes) return;
    const result = await controller.remove(item.data.path);
    if (result.status === "error") {
      window.alert(`Failed to delete: ${result.error}`);
      return;
    }
    navigate(`/project/${encodeURIComponent(projectId)}`, { replace: true });
  };

  const itemMenu = (event: MouseEvent, item: TreeItem) => {
    event.preventDefault();
    event.stopPropagation();
    const items: MenuItem[] = [];
    if (item.droppable) items.push({ label: "New File…", onSelect: () => setAdding({ parentPath: item.data.path, parentName: item.text, type: "file" }) });
    if (fileKind(item.text) !== "image" || item.droppable) items.push({ label: "Rename…", onSelect: () => setRenaming({ path: item.data.path, text: item.text }) });
    items.push({ separator: true }, { label: "Delete", onSelect: () => void remove(item) });
    setMenu({ x: event.clientX, y: event.clientY, items });
  };

  const spaceMenu = (event: MouseEvent) => {
    event.preventDefault();
    setMenu({
      x: event.clientX,
      y: event.clientY,
      items: [
        { label: "New File…", onSelect: () => setAdding({ parentPath: null, parentName: null, type: "file" }) },
        { label: "New Folder…", onSelect: () => setAdding({ parentPath: null, parentName: null, type: "folder" }) },
      ],
    });
  };

  const click = (item: TreeItem) => {
    controller.select(item.data.path);
    if (item.droppable) controller.toggle(item.data.path);
    else openItem(item);
  };

  const renameKeys = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") void commitRename();
    else if (event.key === "Escape") setRenaming(null);
  };

  const loading = snapshot.loading && snapshot.index === null;
  return (
    <div className="files-tree">
      <div className="files-tree__header">
        <h2 className="files-tree__title">Files</h2>
        <button
          type="button"
          className="files-tree__add"
          title="Add folder or file"
          disabled={snapshot.loading}
          onClick={() => setAdding({ parentPath: null, parentName: null, type: "file" })}
        >
          +
        </button>
      </div>
      {loading && (
        <div className="files-tree__status">
          <Spinner size="sm" />
          <span>Loading project files...</span>
        </div>
      )}
      {snapshot.error !== null && (
        <div className="files-tree__error" role="alert">
          <p className="files-tree__error-title">Failed to load project files</p>
          <p>{snapshot.error}</p>
          <Button size="sm" variant="secondary" onClick={() => void controller.retry()}>
            Retry
          </Button>
        </div>
      )}
      {snapshot.index !== null && (
        <div className="files-tree__rows" role="tree" aria-label="Files" onContextMenu={spaceMenu}>
          {visibleRows(snapshot.index, snapshot.expanded).map(({ item, depth }) => {
            const open = item.droppable && snapshot.expanded.has(item.data.path);
            const selected = snapshot.selectedPath === item.data.path;
            return (
              <div key={item.data.path} role="treeitem" aria-selected={selected} aria-expanded={item.droppable ? open : undefined} data-path={item.data.path}>
                {renaming?.path === item.data.path ? (
                  <input
                    className="files-row__rename"
                    style={{ marginLeft: 8 + depth * 12 }}
                    aria-label="New name"
                    value={renaming.text}
                    autoFocus
                    onChange={(event) => setRenaming({ path: item.data.path, text: event.target.value })}
                    onKeyDown={renameKeys}
                    onBlur={() => void commitRename()}
                  />
                ) : (
                  <button
                    type="button"
                    className={`files-row${selected ? " files-row--selected" : ""}`}
                    style={{ paddingLeft: 8 + depth * 12 }}
                    onClick={() => click(item)}
                    onContextMenu={(event) => itemMenu(event, item)}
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
          })}
        </div>
      )}
      <AddNodeDialog request={adding} onClose={() => setAdding(null)} onAdd={add} />
      <TreeContextMenu at={menu} onClose={() => setMenu(null)} />
    </div>
  );
}
