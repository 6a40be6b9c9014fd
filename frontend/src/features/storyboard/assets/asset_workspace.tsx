// One asset's workspace: its definition and prompt source on the left (saved to the
// current version), the selected reference image with its facts and actions on the
// right, the version's sheet, and the composer bar; the sheet is mirrored on the rail.
import { useEffect, useMemo } from "react";
import { useServiceSnapshot } from "../../../ipc/use_service_snapshot";
import { storyboardCategories } from "../categories_service";
import { ImageContextMenu } from "../generation/image_context_menu";
import { latestSeed } from "../generation/seeds";
import type { SurfaceViewProps } from "../surface_routes";
import { userMessage } from "../../shell/error_sentences";
import { ToastService } from "../../shell/toast_service";
import { AssetWorkspaceHeader } from "./asset_workspace_header";
import { storyboardAssets } from "./asset_store";
import { ComposerBar } from "./composer_bar";
import { assetKind, categoryLabel, isCoverAsset } from "./composer_rules";
import { DefinitionSection } from "./definition_section";
import { PreviewSection } from "./preview_section";
import { ProjectImagePicker } from "./project_image_picker";
import { referenceMenuItems } from "./reference_preview";
import { useAssetWorkspace, type AssetWorkspaceProps } from "./use_asset_workspace";
import { useUsageCounts } from "./use_usage_counts";
import { viewAssets } from "./view_assets";
import "../generation/generation.css";
import "./assets.css";

function Workspace(props: AssetWorkspaceProps) {
  const { projectId, asset, versionId, kind, cover } = props;
  const workspace = useAssetWorkspace(props);
  const { composer, sheet, state, images } = workspace;
  const menuImage = state.contextMenu === null ? null : (images.find((image) => image.id === state.contextMenu?.imageId) ?? null);

  return (
    <div className="sb-ws">
      <AssetWorkspaceHeader workspace={workspace} asset={asset} sectionLabel={props.sectionLabel} assetDeleted={props.assetDeleted} />
      <div className="sb-ws-columns">
        <DefinitionSection workspace={workspace} projectId={projectId} kind={kind} cover={cover} />
        <PreviewSection workspace={workspace} />
      </div>
      <ImageContextMenu
        at={menuImage === null ? null : (state.contextMenu?.at ?? null)}
        items={menuImage === null ? [] : referenceMenuItems(menuImage, { toggleLock: () => void sheet.toggleLock(menuImage.id), remove: () => void sheet.remove(menuImage.id) })}
        onClose={() => composer.setContextMenu(null)}
      />
      <ComposerBar
        composer={composer}
        state={state}
        engine={workspace.engine}
        kind={kind}
        cover={cover}
        assetType={asset.type}
        bible={workspace.bible}
        images={images}
        latestSeed={latestSeed(images, workspace.starred)}
        inFlight={workspace.inFlight}
        progress={workspace.progress}
        errorLine={workspace.errorLine}
        sendTitle={workspace.sendTitle}
        onSend={workspace.send}
        onUpload={() => void sheet.upload()}
      />
      {state.projectPickerOpen ? (
        <ProjectImagePicker
          projectId={projectId}
          currentVersionId={versionId}
          onClose={composer.closeProjectPicker}
          onPick={(picked) =>
            void composer.importProjectImage(picked).catch((error: unknown) => {
              console.error("[AssetComposerPanel] importing a project image failed:", error);
              ToastService.show(`Uploading reference image failed. ${userMessage(error)}`);
            })
          }
        />
      ) : null}
    </div>
  );
}

export function AssetWorkspace({ projectId, route, back, assetDeleted }: SurfaceViewProps) {
  useEffect(() => storyboardAssets.setProject(projectId), [projectId]);
  const store = useServiceSnapshot(storyboardAssets);
  const { categories } = useServiceSnapshot(storyboardCategories);
  const counts = useUsageCounts();
  const assetId = route.view === "asset" ? route.assetId : "";
  const asset = useMemo(() => viewAssets(store.assets, counts).find((candidate) => candidate.id === assetId) ?? null, [store.assets, counts, assetId]);
  const goBack = () => (window.history.length > 1 ? window.history.back() : back());
  if (asset === null) {
    if (store.loadingAssets || store.projectId !== projectId) return <p className="sb-form-muted">Loading…</p>;
    return (
      <div className="sb-ws">
        <p>This asset no longer exists. It may have been deleted.</p>
        <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={goBack}>
          Back
        </button>
      </div>
    );
  }
  if (asset.currentVersionId === null) return <p className="sb-form-muted">This asset has no versions yet.</p>;
  return (
    <Workspace
      key={`${asset.currentVersionId}|${assetKind(asset, categories)}|${isCoverAsset(asset, categories)}`}
      projectId={projectId}
      asset={asset}
      versionId={asset.currentVersionId}
      kind={assetKind(asset, categories)}
      cover={isCoverAsset(asset, categories)}
      sectionLabel={categoryLabel(asset, categories)}
      back={goBack}
      assetDeleted={assetDeleted}
    />
  );
}
