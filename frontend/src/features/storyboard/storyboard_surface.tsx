// Storyboard mode of a project: one surface over the project's main area. It points the
// storyboard services at the project while mounted, loads every text document's shots
// and their items (the views start from a full store), routes to the views, and keeps
// the anchor picker mounted.
import { useEffect, type ComponentType } from "react";
import { Navigate, useLocation, useNavigate } from "react-router-dom";
import { listProjectFiles } from "../../bindings/commands";
import { AnchorPickerDialog } from "./anchor_picker_dialog";
import { storyboardAssets } from "./assets/asset_store";
import { storyboardCategories } from "./categories_service";
import { storyboardBase } from "./navigator_entries";
import { storyboardShots } from "./shots_service";
import { surfaceRoute, type SurfaceView, type SurfaceViewProps } from "./surface_routes";
import { SURFACE_VIEWS } from "./surface_views";
import { VideoExportHost } from "./watch/video_export_dialog";
import "./storyboard.css";

/** Every text document's shots, then the items of each shot; failures stay in the log. */
async function loadWholeStoryboard(projectId: string): Promise<void> {
  const files = await listProjectFiles(projectId);
  if (files.status === "error") {
    console.error("[StoryboardSurface] list_project_files failed:", files.error);
    return;
  }
  await Promise.all(
    files.data
      .filter((file) => file.is_text)
      .map(async (file) => {
        const shots = await storyboardShots.listForFile(file.path);
        if (shots.status === "ok" && storyboardShots.projectId === projectId) await Promise.all(shots.data.map((shot) => storyboardShots.listItemsForShot(shot.id)));
      }),
  );
}

export function useStoryboardLifetime(projectId: string): void {
  useEffect(() => {
    storyboardShots.setProject(projectId);
    storyboardCategories.setProject(projectId);
    storyboardAssets.setProject(projectId);
    void storyboardCategories.ensureLoaded(projectId);
    void storyboardShots.ensureThumbnailBackfill();
    void loadWholeStoryboard(projectId);
    return () => {
      storyboardShots.setProject(null);
      storyboardCategories.setProject(null);
      storyboardAssets.setProject(null);
    };
  }, [projectId]);
}

function viewKey(route: SurfaceView): string {
  if (route.view === "asset") return `asset:${route.assetId}`;
  if (route.view === "shot" || route.view === "video") return `${route.view}:${route.shotId}`;
  return route.view;
}

function MissingView() {
  return (
    <div className="sb-missing">
      <p>This storyboard view is not part of this build yet.</p>
    </div>
  );
}

export function StoryboardSurface({ projectId }: { projectId: string }) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  useStoryboardLifetime(projectId);

  const route = surfaceRoute(pathname, projectId);
  if ("redirect" in route) return <Navigate to={route.redirect} replace />;

  const base = storyboardBase(projectId);
  const props: SurfaceViewProps = {
    projectId,
    route,
    openAsset: (assetId) => navigate(`${base}/compose/asset/${encodeURIComponent(assetId)}`),
    openShot: (shotId) => navigate(`${base}/compose/shot/${encodeURIComponent(shotId)}`),
    openVideo: (shotId) => navigate(`${base}/compose/video/${encodeURIComponent(shotId)}`),
    assetDeleted: () => navigate(`${base}/library`, { replace: true }),
    back: () => navigate(`${base}/timeline`),
  };
  const View: ComponentType<SurfaceViewProps> = SURFACE_VIEWS[route.view] ?? MissingView;
  return (
    <div className="sb-surface">
      <div className="sb-surface-scroll" data-storyboard-scroll="">
        <View key={viewKey(route)} {...props} />
      </div>
      <AnchorPickerDialog />
      <VideoExportHost projectId={projectId} />
    </div>
  );
}
