// The storyboard surface's routes below "/project/{id}/storyboard": which view a path
// shows, or where it redirects (replacing the history entry).
import { storyboardBase } from "./navigator_entries";

export type SurfaceView =
  | { view: "library" }
  | { view: "timeline" }
  | { view: "grid" }
  | { view: "style" }
  | { view: "asset"; assetId: string }
  | { view: "shot"; shotId: string }
  | { view: "video"; shotId: string };

/** What the surface hands the view of a route. */
export interface SurfaceViewProps {
  projectId: string;
  route: SurfaceView;
  openAsset: (assetId: string) => void;
  openShot: (shotId: string) => void;
  openVideo: (shotId: string) => void;
  /** After an asset was deleted: back to the library, replacing the history entry. */
  assetDeleted: () => void;
  /** The style bible's back button: to the Shots view. */
  back: () => void;
}

export type SurfaceRoute = SurfaceView | { redirect: string };

export function surfaceRoute(pathname: string, projectId: string): SurfaceRoute {
  const base = storyboardBase(projectId);
  if (pathname !== base && !pathname.startsWith(`${base}/`)) return { redirect: base };
  const segments = pathname.slice(base.length).split("/").slice(1);
  const [first = "", second, third] = segments;
  const to = (sub: string): SurfaceRoute => ({ redirect: `${base}${sub}` });
  const id = (segment: string | undefined): string | null => (segment === undefined || segment === "" ? null : decodeURIComponent(segment));
  if (segments.length === 0 || (segments.length === 1 && first === "")) return to("/timeline");
  if (segments.length === 1 && (first === "library" || first === "timeline" || first === "grid" || first === "style")) return { view: first };
  if (first === "asset" && segments.length <= 2) {
    const assetId = id(second);
    return assetId === null ? to("/library") : to(`/compose/asset/${encodeURIComponent(assetId)}`);
  }
  if (first === "compose" && segments.length <= 3) {
    const target = id(third);
    if (second === "shot") return target === null || target === "new" ? to("/timeline") : { view: "shot", shotId: target };
    if (second === "asset" && target !== null) return { view: "asset", assetId: target };
    if (second === "video" && target !== null) return { view: "video", shotId: target };
  }
  return { redirect: base };
}
