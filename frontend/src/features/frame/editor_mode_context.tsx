import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useLocation } from "react-router-dom";
import { effectiveMode, LAST_MODE_KEY_PREFIX, modeToStore, projectIdFromPath, rememberedMode, type ObservedMode } from "./editor_mode";
import type { EditorMode } from "./sidebar_prefs";

interface EditorModeValue {
  editorMode: EditorMode;
  setEditorMode: (mode: EditorMode) => void;
}

const EditorModeContext = createContext<EditorModeValue | null>(null);

export function EditorModeProvider({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const projectId = projectIdFromPath(pathname);
  const [remembered, setRemembered] = useState<{ projectId: string | null; mode: EditorMode }>(() => ({
    projectId,
    mode: projectId === null ? "text" : rememberedMode(localStorage.getItem(LAST_MODE_KEY_PREFIX + projectId)),
  }));

  // A new project resets the mode from what that project last used.
  let current = remembered;
  if (remembered.projectId !== projectId) {
    current = {
      projectId,
      mode: projectId === null ? "text" : rememberedMode(localStorage.getItem(LAST_MODE_KEY_PREFIX + projectId)),
    };
    setRemembered(current);
  }
  const editorMode = effectiveMode(pathname, projectId, current.mode);

  const observed = useRef<ObservedMode | null>(null);
  useEffect(() => {
    if (projectId === null) return;
    const store = modeToStore(observed.current, projectId, editorMode);
    observed.current = { projectId, mode: editorMode };
    if (store !== null) localStorage.setItem(LAST_MODE_KEY_PREFIX + projectId, store);
  }, [projectId, editorMode]);

  // Storyboard mode is entered and left by navigation only.
  const setEditorMode = useCallback(
    (mode: EditorMode) => {
      if (mode === "storyboard") return;
      setRemembered({ projectId, mode });
    },
    [projectId],
  );

  const value = useMemo(() => ({ editorMode, setEditorMode }), [editorMode, setEditorMode]);
  return <EditorModeContext.Provider value={value}>{children}</EditorModeContext.Provider>;
}

export function useEditorMode(): EditorModeValue {
  const value = useContext(EditorModeContext);
  if (value === null) throw new Error("useEditorMode must be used within an EditorModeProvider");
  return value;
}
