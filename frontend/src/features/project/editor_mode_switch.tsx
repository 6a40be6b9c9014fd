// The three buttons under the project header that choose the text, audio or storyboard editor.
import { useEffect, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { getProjectSettings } from "../../bindings/commands";
import { Tooltip } from "../../ui/tooltip";
import { isStoryboardPath } from "../frame/editor_mode";
import { useEditorMode } from "../frame/editor_mode_context";
import type { EditorMode } from "../frame/sidebar_prefs";
import { fileKind } from "../files/file_kinds";
import { useOpenFile } from "../files/open_file";
import { onWindowEvent, PROJECT_SETTINGS_CHANGED, type ProjectSettingsChangedDetail } from "../document_views/settings_events";
import "./project.css";

/** Whether the project narrates: read on mount (false when that fails) and followed after saves. */
function useEnableTts(projectId: string): boolean {
  const [enabled, setEnabled] = useState(false);
  useEffect(() => {
    let live = true;
    getProjectSettings(projectId).then(
      (result) => live && setEnabled(result.status === "ok" && result.data?.enable_tts === true),
      () => live && setEnabled(false),
    );
    const off = onWindowEvent<ProjectSettingsChangedDetail>(PROJECT_SETTINGS_CHANGED, (detail) => setEnabled(detail.enable_tts));
    return () => {
      live = false;
      off();
    };
  }, [projectId]);
  return enabled;
}

export function EditorModeSwitch({ projectId }: { projectId: string }) {
  const { editorMode, setEditorMode } = useEditorMode();
  const navigate = useNavigate();
  const location = useLocation();
  const enableTts = useEnableTts(projectId);
  const openFile = useOpenFile(projectId);
  const inStoryboard = isStoryboardPath(location.pathname, projectId);

  // Where leaving the storyboard returns to: the last place in this project outside it.
  const lastOutside = useRef<{ pathname: string; state: unknown } | null>(null);
  useEffect(() => {
    if (!inStoryboard) lastOutside.current = { pathname: location.pathname, state: location.state };
  }, [inStoryboard, location]);
  useEffect(() => {
    lastOutside.current = null;
  }, [projectId]);

  useEffect(() => {
    if (!enableTts && editorMode === "audio") setEditorMode("text");
  }, [enableTts, editorMode, setEditorMode]);

  const choose = (mode: Exclude<EditorMode, "storyboard">) => {
    if (inStoryboard) {
      const back = lastOutside.current;
      if (back !== null) navigate(back.pathname, { state: back.state });
      else navigate(`/project/${encodeURIComponent(projectId)}`);
    }
    setEditorMode(mode);
  };

  const audioUsable = openFile !== null && fileKind(openFile.fileName) === "markdown";
  const button = (mode: EditorMode, label: string, name: string, onClick: () => void, disabled = false) => (
    <button
      type="button"
      aria-label={name}
      className={`project-mode${editorMode === mode ? " project-mode--active" : ""}`}
      aria-pressed={editorMode === mode}
      disabled={disabled}
      onClick={onClick}
    >
      {label}
    </button>
  );
  return (
    <div className="project-modes" role="group" aria-label="Editor mode">
      <Tooltip content="Text editor">{button("text", "Text", "Text editor", () => choose("text"))}</Tooltip>
      {enableTts && (
        <Tooltip content={audioUsable ? "Audio editor" : "Audio works with Markdown files"}>
          {button("audio", "Audio", "Audio editor", () => choose("audio"), !audioUsable)}
        </Tooltip>
      )}
      <Tooltip content="Storyboard">
        {button("storyboard", "Storyboard", "Storyboard", () => {
          if (!inStoryboard) navigate(`/project/${encodeURIComponent(projectId)}/storyboard`);
        })}
      </Tooltip>
    </div>
  );
}
