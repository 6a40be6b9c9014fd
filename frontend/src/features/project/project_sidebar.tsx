// What the frame shows on a project route: the header and mode switch at the top of
// the project sidebar, the file tree as the left panel of the text and audio modes, the
// storyboard navigator, surface and compositions rail of storyboard mode, and the right-hand panels;
// in audio mode the play-all controls sit under the tree.
import { lazy } from "react";
import { useLocation } from "react-router-dom";
import type { FrameSlots } from "../frame/signed_in_frame";
import { projectIdFromPath } from "../frame/editor_mode";
import { useEditorMode } from "../frame/editor_mode_context";
import type { EditorMode } from "../frame/sidebar_prefs";
import { PlayAllPanel } from "../audio/play_all_panel";
import { FileTree } from "../files/file_tree";
import { StoryboardNavigator } from "../storyboard/storyboard_navigator";
import { EditorModeSwitch } from "./editor_mode_switch";
import { ProjectHeader } from "./project_header";

// The editor comes with the panel, not with the first screen.
const ScratchPaperView = lazy(() => import("./scratch_paper_view").then((m) => ({ default: m.ScratchPaperView })));
// The storyboard loads when the mode is first entered.
const StoryboardSurface = lazy(() => import("../storyboard/storyboard_surface").then((m) => ({ default: m.StoryboardSurface })));
// The chat comes with its panel.
const ChatView = lazy(() => import("../chat/chat_view").then((m) => ({ default: m.ChatView })));
const VoiceSettingsPanel = lazy(() => import("../audio/voice_settings_panel").then((m) => ({ default: m.VoiceSettingsPanel })));
const CompositionsRail = lazy(() => import("../storyboard/generation/compositions_rail").then((m) => ({ default: m.CompositionsRail })));

function useProjectId(): string | null {
  return projectIdFromPath(useLocation().pathname);
}

function ProjectTop() {
  const projectId = useProjectId();
  if (projectId === null) return null;
  return (
    <>
      <ProjectHeader key={`header-${projectId}`} projectId={projectId} />
      <EditorModeSwitch key={`modes-${projectId}`} projectId={projectId} />
    </>
  );
}

function TreePanel({ mode }: { mode: EditorMode }) {
  const projectId = useProjectId();
  const { editorMode } = useEditorMode();
  if (projectId === null) return null;
  return <FileTree key={projectId} projectId={projectId} active={editorMode === mode} />;
}

function ScratchPanel() {
  const projectId = useProjectId();
  if (projectId === null) return null;
  return <ScratchPaperView key={projectId} projectId={projectId} />;
}

// One view for every project: it follows the route's project, so switching projects
// never drops the chat service's subscription while a reply streams.
function ChatPanel() {
  const projectId = useProjectId();
  if (projectId === null) return null;
  return <ChatView projectId={projectId} />;
}

function AudioPanel() {
  return <VoiceSettingsPanel projectId={useProjectId()} />;
}

function NavigatorPanel() {
  const projectId = useProjectId();
  if (projectId === null) return null;
  return <StoryboardNavigator projectId={projectId} />;
}

function StoryboardPanel() {
  const projectId = useProjectId();
  if (projectId === null) return null;
  return <StoryboardSurface key={projectId} projectId={projectId} />;
}

export const PROJECT_SLOTS: FrameSlots = {
  projectHeader: <ProjectTop />,
  leftPanels: {
    text: <TreePanel mode="text" />,
    audio: (
      <div className="play-all-column">
        <div className="play-all-column__tree">
          <TreePanel mode="audio" />
        </div>
        <PlayAllPanel />
      </div>
    ),
    storyboard: <NavigatorPanel />,
  },
  rightPanels: { chat: <ChatPanel />, scratch: <ScratchPanel />, audio: <AudioPanel />, composition: <CompositionsRail /> },
  storyboard: <StoryboardPanel />,
};
