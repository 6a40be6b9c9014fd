// The tree's context menu: the interface's pop-up menu anchored at the pointer.
import { useRef } from "react";
import { Menu, type MenuItem } from "../../ui/menu";

export interface MenuAt {
  x: number;
  y: number;
  items: MenuItem[];
}

export function TreeContextMenu({ at, onClose }: { at: MenuAt | null; onClose: () => void }) {
  const anchor = useRef<HTMLSpanElement>(null);
  return (
    <>
      <span ref={anchor} className="files-menu-anchor" style={{ left: at?.x ?? 0, top: at?.y ?? 0 }} />
      <Menu anchor={anchor} items={at?.items ?? []} open={at !== null} onClose={onClose} />
    </>
  );
}
