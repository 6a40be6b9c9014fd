import { Suspense, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";
import { Spinner } from "../../ui/spinner";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { activePanelFor, dragWidth, MODE_PANELS, PANEL_TITLES, RAIL_WIDTH, type EditorMode, type PanelId } from "./sidebar_prefs";
import { sidebarPrefsStore } from "./sidebar_prefs_store";

export type PanelContents = Partial<Record<PanelId, ReactNode>>;

interface RightSidebarProps {
  mode: EditorMode;
  panels: PanelContents;
  mounted: Set<PanelId>;
  onMount: (panel: PanelId) => void;
}

/** The rail, the drag handle and the panels of the current mode. */
export function RightSidebar({ mode, panels, mounted, onMount }: RightSidebarProps) {
  const prefs = useServiceSnapshot(sidebarPrefsStore)[mode];
  const active = activePanelFor(mode, prefs.rightActiveView);
  const aside = useRef<HTMLElement>(null);
  const [dragging, setDragging] = useState(false);

  // A stored panel the mode does not offer is replaced by the mode's default.
  useEffect(() => {
    if (active !== prefs.rightActiveView) sidebarPrefsStore.update(mode, { rightActiveView: active });
  }, [active, mode, prefs.rightActiveView]);

  useEffect(() => {
    if (!prefs.rightCollapsed) onMount(active);
  }, [active, prefs.rightCollapsed, onMount]);

  const choose = (panel: PanelId) => {
    sidebarPrefsStore.update(mode, { rightActiveView: panel, rightCollapsed: false });
    onMount(panel);
  };

  const startDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    setDragging(true);
    let width = prefs.rightWidth;
    let frame = 0;
    const move = (moveEvent: PointerEvent) => {
      width = dragWidth(window.innerWidth, moveEvent.clientX);
      if (frame !== 0) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        if (aside.current !== null) aside.current.style.width = `${width + RAIL_WIDTH}px`;
      });
    };
    const up = () => {
      cancelAnimationFrame(frame);
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      setDragging(false);
      sidebarPrefsStore.update(mode, { rightWidth: width });
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  const width = prefs.rightCollapsed ? RAIL_WIDTH : prefs.rightWidth + RAIL_WIDTH;
  return (
    <>
      {dragging && <div className="frame-drag-shield" />}
      {!prefs.rightCollapsed && (
        <div className="frame-resize-handle" title="Drag to resize sidebar" onPointerDown={startDrag} role="separator" aria-orientation="vertical" />
      )}
      <aside ref={aside} className="frame-right" style={{ width }}>
        <div className="frame-rail">
          <button
            type="button"
            className="frame-rail__button"
            title={prefs.rightCollapsed ? "Expand sidebar" : "Collapse sidebar"}
            onClick={() => sidebarPrefsStore.update(mode, { rightCollapsed: !prefs.rightCollapsed })}
          >
            {prefs.rightCollapsed ? "«" : "»"}
          </button>
          {MODE_PANELS[mode].map((panel) => (
            <button
              key={panel}
              type="button"
              title={PANEL_TITLES[panel]}
              className={`frame-rail__button${panel === active && !prefs.rightCollapsed ? " frame-rail__button--active" : ""}`}
              aria-pressed={panel === active && !prefs.rightCollapsed}
              onClick={() => choose(panel)}
            >
              {PANEL_TITLES[panel].slice(0, 2)}
            </button>
          ))}
        </div>
        {/* Panels stay mounted once shown, so a chat or a scratch page keeps its state. */}
        {[...mounted].map((panel) => (
          <section
            key={panel}
            className="frame-panel"
            aria-label={PANEL_TITLES[panel]}
            hidden={prefs.rightCollapsed || panel !== active}
          >
            <Suspense
              fallback={
                <div className="frame-centred">
                  <Spinner size="sm" />
                </div>
              }
            >
              {panels[panel]}
            </Suspense>
          </section>
        ))}
      </aside>
    </>
  );
}
