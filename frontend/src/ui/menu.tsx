// A pop-up menu anchored beside a button, with one level of submenu and keyboard
// movement over the enabled items.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import { MENU_ITEM_HEIGHT, MENU_WIDTH, menuPosition, nextEnabled } from "./menu_layout";
import "./menu.css";

export interface MenuItem {
  label?: string;
  icon?: ReactNode;
  description?: string;
  disabled?: boolean;
  separator?: boolean;
  onSelect?: () => void;
  submenu?: MenuItem[];
}

export interface MenuProps {
  anchor: RefObject<HTMLElement | null>;
  items: MenuItem[];
  open: boolean;
  onClose: () => void;
  /** "end" lines the menu's right edge up with the anchor's, so it opens to the left. */
  align?: "start" | "end";
}

function MenuList({ items, style, onClose, onLeave, autoFocus }: { items: MenuItem[]; style: CSSProperties; onClose: () => void; onLeave?: () => void; autoFocus: boolean }) {
  const [active, setActive] = useState(() => nextEnabled(items, -1, 1));
  const [openSub, setOpenSub] = useState<number | null>(null);
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (autoFocus) list.current?.focus();
  }, [autoFocus]);

  const activate = (index: number) => {
    const item = items[index];
    if (item === undefined || item.disabled === true || item.separator === true) return;
    if (item.submenu !== undefined) {
      setOpenSub(index);
      return;
    }
    item.onSelect?.();
    onClose();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (openSub !== null) return;
    event.stopPropagation();
    if (event.key === "ArrowDown") setActive((i) => nextEnabled(items, i, 1));
    else if (event.key === "ArrowUp") setActive((i) => nextEnabled(items, i, -1));
    else if (event.key === "ArrowRight" && items[active]?.submenu !== undefined) setOpenSub(active);
    else if (event.key === "ArrowLeft" && onLeave !== undefined) onLeave();
    else if (event.key === "Enter") activate(active);
    else if (event.key === "Escape") (onLeave ?? onClose)();
    else return;
    event.preventDefault();
  };

  const rect = list.current?.getBoundingClientRect();
  return (
    <div ref={list} className="ui-menu" role="menu" tabIndex={-1} style={style} onKeyDown={onKeyDown}>
      {items.map((item, index) =>
        item.separator === true ? (
          <div key={index} className="ui-menu__separator" role="separator" />
        ) : (
          <button
            key={index}
            type="button"
            role="menuitem"
            className={`ui-menu__item${index === active ? " ui-menu__item--active" : ""}`}
            disabled={item.disabled}
            aria-haspopup={item.submenu !== undefined || undefined}
            onMouseEnter={() => setActive(index)}
            onClick={() => activate(index)}
          >
            {item.icon !== undefined && <span className="ui-menu__icon">{item.icon}</span>}
            <span className="ui-menu__label">
              {item.label}
              {item.description !== undefined && <span className="ui-menu__description">{item.description}</span>}
            </span>
            {item.submenu !== undefined && <span aria-hidden>›</span>}
          </button>
        ),
      )}
      {openSub !== null && rect !== undefined && items[openSub]?.submenu !== undefined && (
        <MenuList
          items={items[openSub]?.submenu ?? []}
          style={{ position: "fixed", ...menuPosition({ left: rect.right, top: rect.top + openSub * MENU_ITEM_HEIGHT, bottom: rect.top }, items[openSub]?.submenu?.length ?? 0, window.innerWidth, window.innerHeight, "side") }}
          onClose={onClose}
          onLeave={() => {
            setOpenSub(null);
            list.current?.focus();
          }}
          autoFocus
        />
      )}
    </div>
  );
}

export function Menu({ anchor, items, open, onClose, align = "start" }: MenuProps) {
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);
  const root = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    if (!open || anchor.current === null) return;
    const rect = anchor.current.getBoundingClientRect();
    const left = align === "end" ? rect.right - MENU_WIDTH : rect.left;
    setPosition(menuPosition({ left, top: rect.bottom, bottom: rect.top }, items.length, window.innerWidth, window.innerHeight, "below"));
  }, [open, anchor, items.length, align]);

  useEffect(() => {
    if (!open) return;
    const outside = (event: Event) => {
      if (event.target instanceof Node && root.current?.contains(event.target)) return;
      if (event.target instanceof Node && anchor.current?.contains(event.target)) return;
      onClose();
    };
    document.addEventListener("mousedown", outside);
    window.addEventListener("scroll", outside, true);
    return () => {
      document.removeEventListener("mousedown", outside);
      window.removeEventListener("scroll", outside, true);
    };
  }, [open, onClose, anchor]);

  if (!open || position === null) return null;
  return createPortal(
    <div ref={root}>
      <MenuList items={items} style={{ position: "fixed", ...position }} onClose={onClose} autoFocus />
    </div>,
    document.body,
  );
}
