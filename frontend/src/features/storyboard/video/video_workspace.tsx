// The video workspace of a shot: its frames, references, motion and output settings on
// the left, one lane of clips per open half on the right. A pair opens at its start
// shot; the workspace needs a ComfyUI that can render video.
import { Button } from "../../../ui/button";
import type { SurfaceViewProps } from "../surface_routes";
import { ClipLanes } from "./clip_lanes";
import { FramesSection } from "./frames_section";
import { MotionSection } from "./motion_section";
import { OutputSection } from "./output_section";
import { ReferencesSection } from "./references_section";
import { useVideoWorkspace } from "./use_video_workspace";
import { VideoScreen } from "./video_screen";
import "../generation/generation.css";
import "./video.css";

export function VideoWorkspace(props: SurfaceViewProps) {
  const view = useVideoWorkspace(props);
  if (view.status === "screen") return <VideoScreen {...view.screen} />;
  const { workspace } = view;
  return (
    <div className="vid-workspace" onKeyDown={workspace.onKeyDown}>
      <header className="vid-header">
        <Button size="sm" variant="ghost" aria-label="Back to shot" onClick={workspace.openShot}>
          ←
        </Button>
        <p className="gen-section-heading">Video workspace</p>
        <h2>{workspace.name}</h2>
      </header>
      <div className="vid-columns">
        <div className="vid-left">
          <FramesSection workspace={workspace} />
          <ReferencesSection references={workspace.references} />
          <MotionSection workspace={workspace} />
          <OutputSection workspace={workspace} />
        </div>
        <ClipLanes workspace={workspace} />
      </div>
    </div>
  );
}
