// One asset version's workspace state: the composer and the reference sheet made for the
// version, the engine and style bible it renders with, sending, and the sheet mirrored on the rail.
import { useCallback, useEffect, useMemo } from "react";
import type { AssetReferenceImage } from "../../../bindings/types";
import { useServiceSnapshot } from "../../../ipc/use_service_snapshot";
import { useStyleBible } from "../forms/use_style_bible";
import { assetSheetBridge } from "../generation/rail_bridges";
import { useRenderEngine, type RenderEngine } from "../generation/render_engine_service";
import { progressText } from "../generation/render_progress";
import { useSendShortcut } from "../generation/use_send_shortcut";
import { workflowBlocksCompiled } from "../shot/compiled_readiness";
import { AssetComposerService, defaultComposerDeps, type ComposerState, type CoverBible, type GenerationContext } from "./asset_composer_service";
import { storyboardAssets } from "./asset_store";
import { sendTitle, structuredEngineError } from "./composer_rules";
import { useReferenceProgress } from "./reference_progress";
import { ReferenceSheetController } from "./reference_sheet_controller";
import { useVersionReferenceImages } from "./reference_image_hooks";
import type { ViewAsset } from "./view_assets";

export interface AssetWorkspaceProps {
  projectId: string;
  asset: ViewAsset;
  versionId: string;
  kind: string;
  cover: boolean;
  sectionLabel: string;
  back: () => void;
  assetDeleted: () => void;
}

export interface AssetWorkspaceModel {
  composer: AssetComposerService;
  sheet: ReferenceSheetController;
  state: ComposerState;
  oomVisible: boolean;
  images: readonly AssetReferenceImage[];
  selected: AssetReferenceImage | null;
  starred: AssetReferenceImage | null;
  inFlight: boolean;
  progress: string | null;
  engine: RenderEngine;
  styleBible: ReturnType<typeof useStyleBible>;
  /** The style bible a cover renders with; null for any other asset. */
  bible: CoverBible | null;
  isStyle: boolean;
  errorLine: string | null;
  sendTitle: string;
  context: () => GenerationContext;
  send: () => void;
  leave: () => Promise<void>;
}

export function useAssetWorkspace({ projectId, asset, versionId, kind, cover, back }: AssetWorkspaceProps): AssetWorkspaceModel {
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
  const version = asset.versions.find((candidate) => candidate.id === versionId) ?? null;
  const errorLine = structuredEngineError(state.promptSource, engine.backend, workflowBlocksCompiled(engine));
  const title = sendTitle({ error: errorLine, inFlight, type: asset.type, empty: images.length === 0 });

  const context = (): GenerationContext => ({ capabilities: engine.capabilities, bible });
  const send = () => {
    if (!inFlight && errorLine === null) void composer.generateNext(context());
  };
  const sendRef = useCallback(send, [composer, inFlight, errorLine, engine, bible]);
  useSendShortcut(sendRef);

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

  return { composer, sheet, state, oomVisible, images, selected, starred, inFlight, progress, engine, styleBible: bibleHook, bible, isStyle: asset.type === "style", errorLine, sendTitle: title, context, send, leave };
}
