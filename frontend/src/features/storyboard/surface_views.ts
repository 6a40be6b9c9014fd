// The views the storyboard surface routes to, by route. A view joins this table when it
// exists; a route without one shows that it is not part of the build.
import type { ComponentType } from "react";
import { AssetWorkspace } from "./assets/asset_workspace";
import { LibraryView } from "./assets/library_view";
import { StyleBibleScreen } from "./forms/style_bible_screen";
import { ShotWorkspace } from "./shot/shot_workspace";
import { ShotsView } from "./shots_view";
import type { SurfaceView, SurfaceViewProps } from "./surface_routes";
import { VideoWorkspace } from "./video/video_workspace";
import { WatchView } from "./watch/watch_view";

export const SURFACE_VIEWS: Partial<Record<SurfaceView["view"], ComponentType<SurfaceViewProps>>> = {
  timeline: ShotsView,
  library: LibraryView,
  style: StyleBibleScreen,
  asset: AssetWorkspace,
  shot: ShotWorkspace,
  grid: WatchView,
  video: VideoWorkspace,
};
