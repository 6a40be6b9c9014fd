// The file tree panel's state and actions over the project's controller: opening files,
// following the open file, the add dialog, inline renaming, deletion and the context menus.
import { useCallback, useEffect, useState, useSyncExternalStore, type KeyboardEvent, type MouseEvent } from "react";
import { useNavigate } from "react-router-dom";
import { ask } from "../../ipc/facilities";
import { isStoryboardPath, modeAfterOpeningFile } from "../frame/editor_mode";
import { useEditorMode } from "../frame/editor_mode_context";
import { ConfirmService } from "../shell/confirm_service";
import type { AddRequest } from "./add_node_dialog";
import { checkNodeName } from "./file_names";
import { OPEN_ADD_DIALOG, type FileTreeController, type FileTreeSnapshot } from "./file_tree_controller";
import { openFileStore, useOpenFile } from "./open_file";
import type { MenuAt } from "./tree_context_menu";
import { treeFailure } from "./tree_failures";
import { fileNameOf } from "../shell/path_names";
import { childPath, fileRouteByNode, fileRouteByPath, type ItemType, type TreeItem } from "./tree_items";
import { deleteQuestion, itemMenuItems } from "./tree_menus";

export interface Renaming {
  path: string;
  text: string;
}

export interface FileTreeViewModel {
  controller: FileTreeController;
  snapshot: FileTreeSnapshot;
  adding: AddRequest | null;
  setAdding: (request: AddRequest | null) => void;
  renaming: Renaming | null;
  setRenaming: (renaming: Renaming | null) => void;
  menu: MenuAt | null;
  closeMenu: () => void;
  add: (parentPath: string | null, name: string, type: ItemType) => Promise<void>;
  commitRename: () => Promise<void>;
  renameKeys: (event: KeyboardEvent<HTMLInputElement>) => void;
  click: (item: TreeItem) => void;
  itemMenu: (event: MouseEvent, item: TreeItem) => void;
  spaceMenu: (event: MouseEvent) => void;
}

export function useFileTreeView(controller: FileTreeController, projectId: string, active: boolean): FileTreeViewModel {
  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot, controller.getSnapshot);
  const navigate = useNavigate();
  const { editorMode, setEditorMode } = useEditorMode();
  const openFile = useOpenFile(projectId);
  const [adding, setAdding] = useState<AddRequest | null>(null);
  const [renaming, setRenaming] = useState<Renaming | null>(null);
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
      void ConfirmService.tell(type === "folder" ? "New Folder" : "New File", treeFailure(`Failed to create ${type}`, result.error));
      return;
    }
    setAdding(null);
    if (type === "file") {
      const filePath = childPath(parentPath, name);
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
      void ConfirmService.tell("Rename", check.sentence);
      return;
    }
    if (check.name === fileNameOf(path)) return;
    const before = openFileStore.getSnapshot();
    const result = await controller.rename(path, check.name);
    if (result.status === "error") {
      void ConfirmService.tell("Rename", treeFailure("Failed to rename", result.error));
      return;
    }
    // The open file moved along: the route names it by its new path, in place of the old one.
    const after = openFileStore.getSnapshot();
    if (after !== null && after !== before && after.openId === before?.openId) {
      navigate(fileRouteByPath(projectId, after.filePath), { replace: true, state: { filePath: after.filePath, fileName: after.fileName } });
    }
  };

  const remove = async (item: TreeItem) => {
    let yes = false;
    try {
      yes = await ask(deleteQuestion(item), { title: "Delete Confirmation", kind: "warning" });
    } catch (error) {
      console.error("[FileTree] the confirmation failed:", error);
    }
    if (!yes) return;
    const result = await controller.remove(item.data.path);
    if (result.status === "error") {
      void ConfirmService.tell("Delete", treeFailure("Failed to delete", result.error));
      return;
    }
    navigate(`/project/${encodeURIComponent(projectId)}`, { replace: true });
  };

  const itemMenu = (event: MouseEvent, item: TreeItem) => {
    event.preventDefault();
    event.stopPropagation();
    const items = itemMenuItems(item, {
      newFile: () => setAdding({ parentPath: item.data.path, parentName: item.text, type: "file" }),
      rename: () => setRenaming({ path: item.data.path, text: item.text }),
      remove: () => void remove(item),
    });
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

  return { controller, snapshot, adding, setAdding, renaming, setRenaming, menu, closeMenu: () => setMenu(null), add, commitRename, renameKeys, click, itemMenu, spaceMenu };
}
