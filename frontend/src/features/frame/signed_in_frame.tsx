import { Suspense, useCallback, useEffect, useState, type ReactNode } from "react";
import { useLocation } from "react-router-dom";
import { AppEvents } from "../../ipc/app_events";
import { Spinner } from "../../ui/spinner";
import { speakerService } from "../audio/speaker_service";
import { startEngineServices } from "../engines/start_engine_services";
import { UpdateBanner } from "../updates/update_banner";
import { updateService } from "../updates/update_service";
import { useEditorMode } from "./editor_mode_context";
import { projectIdFromPath } from "./editor_mode";
import { HomeSidebar } from "./home_sidebar";
import { RightSidebar, type PanelContents } from "./right_sidebar";
import { MODES, type EditorMode, type PanelId } from "./sidebar_prefs";
import { sidebarPrefsStore } from "./sidebar_prefs_store";


export interface FrameSlots {
  /** The left panel of each mode under the project header (file tree, navigator). */
  leftPanels?: Partial<Record<EditorMode, ReactNode>>;
  /** The right panels by id. */
  rightPanels?: PanelContents;
  /** The storyboard surface, stacked over the routed view in storyboard mode. */
  storyboard?: ReactNode;
  /** The project header menu and the editor-mode switch. */
  projectHeader?: ReactNode;
}

/** The signed-in layout: home or project sidebar, the routed view, the right sidebar. */
export function SignedInFrame({ children, slots = {} }: { children: ReactNode; slots?: FrameSlots }) {
  const { pathname } = useLocation();
  const projectId = projectIdFromPath(pathname);
  const { editorMode, setEditorMode } = useEditorMode();
  const [mountedPanels, setMountedPanels] = useState<Set<PanelId>>(() => new Set());

  useEffect(() => {
    startEngineServices();
    return updateService.startupCheck();
  }, []);

  const mountPanel = useCallback((panel: PanelId) => {
    setMountedPanels((current) => (current.has(panel) ? current : new Set(current).add(panel)));
  }, []);

  useEffect(
    () =>
      AppEvents.on("navigate:create-speaker", () => {
        setEditorMode("audio");
        sidebarPrefsStore.update("audio", { rightCollapsed: false, rightActiveView: "audio" });
        mountPanel("audio");
        speakerService.selectSpeaker(null);
        setTimeout(() => AppEvents.emit("speaker-form:highlight-name", undefined), 200);
      }),
    [setEditorMode, mountPanel],
  );

  if (projectId === null) {
    return (
      <div className="frame">
        <HomeSidebar />
        <main className="frame-main">{children}</main>
        <UpdateBanner />
      </div>
    );
  }

  const storyboard = editorMode === "storyboard";
  return (
    <div className="frame">
      <nav className="frame-project-sidebar" aria-label="Project">
        {slots.projectHeader}
        {MODES.map((mode) => (
          <div key={mode} className="frame-left-panel" hidden={mode !== editorMode}>
            {slots.leftPanels?.[mode]}
          </div>
        ))}
      </nav>
      <div className="frame-main frame-main--stack">
        <main className="frame-routed" hidden={storyboard}>
          {children}
        </main>
        {storyboard && (
          <div className="frame-storyboard">
            <Suspense
              fallback={
                <div className="frame-centred">
                  <Spinner />
                </div>
              }
            >
              {slots.storyboard}
            </Suspense>
          </div>
        )}
      </div>
      <RightSidebar mode={editorMode} panels={slots.rightPanels ?? {}} mounted={mountedPanels} onMount={mountPanel} />
      <UpdateBanner />
    </div>
  );
}
