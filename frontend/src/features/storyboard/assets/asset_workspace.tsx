// One asset's workspace: its definition and prompt source on the left (saved to the
// current version), the selected reference image with its facts and actions on the
// right, the version's sheet, and the composer bar; the sheet is mirrored on the rail.
import { useCallback, useEffect, useMemo } from "react";
import { useServiceSnapshot } from "../../engines/use_service";
import { storyboardCategories } from "../categories_service";
import { shownError } from "../shown_error";
import { StructuredAssetForm } from "../forms/structured_asset_form";
import { StyleBiblePanel } from "../forms/style_bible_panel";
import { useStyleBible } from "../forms/use_style_bible";
import { ImageContextMenu } from "../generation/image_context_menu";
import { assetSheetBridge } from "../generation/rail_bridges";
import { useRenderEngine } from "../generation/render_engine_service";
import { progressText } from "../generation/render_progress";
import { latestSeed } from "../generation/seeds";
import { workflowBlocksCompiled } from "../shot/compiled_readiness";
import type { SurfaceViewProps } from "../surface_views";
import { TemplateForm } from "../template_form";
import { ToastService } from "../../shell/toast_service";
import { AssetActionsMenu } from "./asset_actions_menu";
import { AssetComposerService, defaultComposerDeps, type CoverBible, type GenerationContext } from "./asset_composer_service";
import { storyboardAssets } from "./asset_store";
import { ComposerBar } from "./composer_bar";
import { assetKind, categoryLabel, isCoverAsset, sendTitle, structuredEngineError, structuredSectionId } from "./composer_rules";
import { ProjectImagePicker } from "./project_image_picker";
import { ReferencePreview, referenceMenuItems, SheetTile } from "./reference_preview";
import { useReferenceProgress } from "./reference_progress";
import { ReferenceSheetController } from "./reference_sheet_controller";
import { useVersionReferenceImages } from "./reference_image_hooks";
import { useUsageCounts } from "./use_usage_counts";
import { viewAssets, type ViewAsset } from "./view_assets";
import "../generation/generation.css";
import "./assets.css";

interface WorkspaceProps {
  projectId: string;
  asset: ViewAsset;
  versionId: string;
  kind: string;
  cover: boolean;
  sectionLabel: string;
  back: () => void;
  assetDeleted: () => void;
}

function Workspace({ projectId, asset, versionId, kind, cover, sectionLabel, back, assetDeleted }: WorkspaceProps) {
  const sheet = useMemo(() => new ReferenceSheetController(storyboardAssets, versionId), [versionId]);
  // The composer is made once per version; later asset snapshots reach it through storedChanged.
  const composer = useMemo(() => new AssetComposerService(projectId, { asset, kind, cover }, defaultComposerDeps(storyboardAssets, sheet)), [projectId, versionId, sheet]);
  useEffect(() => {
    void composer.start();
    return () => {
      composer.dispose();
      sheet.dispose();
    };
  }, [composer, sheet]);
  useEffect(() => composer.storedChanged(asset), [composer, asset]);

  const state = useServiceSnapshot(composer);
  const { selectedId, oomVisible } = useServiceSnapshot(sheet);
  const refs = useVersionReferenceImages(versionId);
  const images = refs.images;
  const inFlight = refs.inFlightCount > 0;
  const progress = progressText(useReferenceProgress(versionId));
  const engine = useRenderEngine("asset", state.promptSource === "structured" ? "compiled" : "freeform");
  const bibleHook = useStyleBible(projectId, cover);
  const bible: CoverBible | null = cover ? { loaded: bibleHook.loaded, dirty: bibleHook.dirty, style: bibleHook.style, save: bibleHook.save } : null;
  const selected = images.find((image) => image.id === selectedId) ?? images[0] ?? null;
  const starred = images.find((image) => image.starred) ?? null;
  const isStyle = asset.type === "style";
  const version = asset.versions.find((candidate) => candidate.id === versionId) ?? null;
  const errorLine = structuredEngineError(state.promptSource, engine.backend, workflowBlocksCompiled(engine));
  const title = sendTitle({ error: errorLine, inFlight, type: asset.type, empty: images.length === 0 });
  const sectionId = structuredSectionId(kind);

  const context = (): GenerationContext => ({ capabilities: engine.capabilities, bible });
  const send = () => {
    if (!inFlight && errorLine === null) void composer.generateNext(context());
  };
  const sendRef = useCallback(send, [composer, inFlight, errorLine, engine, bible]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        sendRef();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [sendRef]);

  const displayName = state.name.trim() === "" ? "New asset" : state.name;
  useEffect(() => {
    assetSheetBridge.publish({
      displayName,
      sheetLabel: asset.type === "location" ? "Establishing set" : "Reference sheet",
      versionNumber: version?.versionNumber ?? 1,
      images,
      inFlightCount: refs.inFlightCount,
      isLoading: refs.isLoading,
      imageSrc: (image) => storyboardAssets.getReferenceImageSrc(image),
      progressText: progress,
      select: (imageId) => sheet.select(imageId),
      selectedId: selected?.id ?? null,
      actions: {
        setMain: (imageId) => void sheet.setAsMain(imageId),
        toggleLocked: (imageId) => void sheet.toggleLock(imageId),
        delete: (imageId) => void sheet.remove(imageId),
      },
    });
  }, [displayName, asset.type, version?.versionNumber, images, refs.inFlightCount, refs.isLoading, progress, sheet, selected?.id]);
  useEffect(() => () => assetSheetBridge.publish(null), []);

  const leave = async () => {
    if (await composer.handleBack()) back();
  };
  const menuImage = state.contextMenu === null ? null : (images.find((image) => image.id === state.contextMenu?.imageId) ?? null);

  return (
    <div className="sb-ws">
      <header className="sb-ws-header">
        <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={() => void leave()}>
          ← Library
        </button>
        <span className="gen-section-heading">{sectionLabel} workspace</span>
        <h1>{state.name.trim() === "" ? <span className="sb-form-muted">New asset</span> : state.name}</h1>
        {isStyle ? null : (
          <>
            <button
              type="button"
              className="ui-button ui-button--primary ui-button--sm"
              disabled={!state.dirty || state.saving}
              title={state.dirty ? "Save changes to current version" : "No changes"}
              onClick={() => void composer.handleSave()}
            >
              {state.saving ? "Saving..." : state.dirty ? "Save Asset" : "Saved"}
            </button>
            <AssetActionsMenu asset={asset} composer={composer} inFlight={inFlight} onGenerate={send} onDeleted={assetDeleted} />
          </>
        )}
      </header>
      <div className="sb-ws-columns">
        <section className="sb-ws-definition">
          <h2>Definition</h2>
          <label className="sb-ws-field">
            <span>Name</span>
            <input value={state.name} placeholder="Elara, The Cracked Mug, Iron Seal..." disabled={isStyle} onChange={(event) => composer.setName(event.target.value)} />
          </label>
          <label className="sb-ws-field">
            <span>Description</span>
            <textarea
              rows={3}
              value={state.description}
              placeholder={cover ? "What's on the cover? The one image that says what this story is." : "Who or what is this? What stays consistent across shots?"}
              disabled={isStyle}
              onChange={(event) => composer.setDescription(event.target.value)}
            />
          </label>
          {cover ? null : (
            <label className="sb-ws-field">
              <span>Shot prompt</span>
              <input
                value={state.shotPrompt}
                placeholder={'Substituted for the name in shot prompts (e.g. "a tall woman with auburn hair"). Leave blank to use the name.'}
                disabled={isStyle}
                onChange={(event) => composer.setShotPrompt(event.target.value)}
              />
              <small className="sb-form-muted">Used by the Shot Composer when this asset is bound as subject, location, or item.</small>
            </label>
          )}
          {state.promptSource === "template" && composer.kindHasTemplate ? (
            <TemplateForm
              kind={kind}
              fields={state.templateState.fields}
              additionalDetails={state.templateState.additionalDetails}
              onFieldsChange={composer.handleTemplateFieldsChange}
              onAdditionalDetailsChange={composer.handleAdditionalDetailsChange}
            />
          ) : state.promptSource === "structured" && sectionId !== null ? (
            <StructuredAssetForm
              projectId={projectId}
              sectionId={sectionId}
              values={state.promptkitValues}
              loaded={state.promptkitLoaded}
              onChange={composer.setPromptkitValues}
              previewing={state.promptkitPreviewing}
              preview={state.promptkitPreview}
              onPreview={() => void composer.previewPromptkit()}
            />
          ) : state.promptSource === "bible" && cover ? (
            <StyleBiblePanel projectId={projectId} style={bibleHook.style} loaded={bibleHook.loaded} dirty={bibleHook.dirty} saving={bibleHook.saving} setStyle={bibleHook.setStyle} save={bibleHook.save} />
          ) : null}
        </section>
        <section className="sb-ws-preview-panel">
          <h2>Preview</h2>
          {oomVisible ? (
            <div className="sb-ws-oom" role="alert">
              <p>Your computer ran out of memory while generating.</p>
              <p>Close other apps and try again, or switch to a faster style.</p>
            </div>
          ) : null}
          <ReferencePreview
            image={selected}
            busy={inFlight}
            progress={progress}
            actions={{
              regenerate: () => void composer.regenSelected(context()),
              setAsMain: (imageId) => void sheet.setAsMain(imageId),
              relabel: (imageId, label) => void sheet.relabel(imageId, label),
              contextMenu: composer.handleTileContextMenu,
            }}
          />
          <div className="sb-ws-sheet">
            {images.map((image) => (
              <SheetTile
                key={image.id}
                image={image}
                selected={image.id === selected?.id}
                progress={progress}
                onSelect={() => sheet.select(image.id)}
                onStar={() => void sheet.setAsMain(image.id)}
                onContextMenu={(at) => composer.handleTileContextMenu(at, image.id)}
              />
            ))}
          </div>
        </section>
      </div>
      <ImageContextMenu
        at={menuImage === null ? null : (state.contextMenu?.at ?? null)}
        items={menuImage === null ? [] : referenceMenuItems(menuImage, { toggleLock: () => void sheet.toggleLock(menuImage.id), remove: () => void sheet.remove(menuImage.id) })}
        onClose={() => composer.setContextMenu(null)}
      />
      <ComposerBar
        composer={composer}
        state={state}
        engine={engine}
        kind={kind}
        cover={cover}
        assetType={asset.type}
        bible={bible}
        images={images}
        latestSeed={latestSeed(images, starred)}
        inFlight={inFlight}
        progress={progress}
        errorLine={errorLine}
        sendTitle={title}
        onSend={send}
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
              ToastService.show(`Uploading reference image failed. ${shownError(error)}`);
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
