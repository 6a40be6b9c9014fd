// The shot workspace's state and actions: the editor copy, the generations, the output choices,
// what the next generation sends, and the generation list published to the compositions rail.
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router-dom";
import type { Asset, AssetCategory, PkAssetRow, StoryboardShot, StoryboardShotGeneration, StoryboardShotItem } from "../../../bindings/types";
import { ask } from "../../../ipc/facilities";
import { useServiceSnapshot } from "../../../ipc/use_service_snapshot";
import { storyboardAssets } from "../assets/asset_store";
import { BUILT_IN_STYLES } from "../assets/built_in_styles";
import { useManyVersionsReferenceImages } from "../assets/reference_image_hooks";
import { storyboardCategories } from "../categories_service";
import { shotTranscriptBridge } from "../generation/rail_bridges";
import type { PromptMode } from "../generation/render_engine";
import { useRenderEngine, type RenderEngine } from "../generation/render_engine_service";
import { progressText } from "../generation/render_progress";
import { useShotGenerations, type ShotGenerateParams } from "../generation/shot_generations";
import { useSendShortcut } from "../generation/use_send_shortcut";
import { useVideoCapability } from "../generation/video_capability";
import { storyboardBase } from "../navigator_entries";
import { displayName, editorLabel } from "../shot_labels";
import { storyboardShots } from "../shots_service";
import type { SurfaceViewProps } from "../surface_routes";
import { useDocumentParagraphs } from "../use_document_paragraphs";
import { useCompilePreview, type CompilePreviewState } from "./compile_preview";
import { workflowBlocksCompiled, type FixTarget } from "./compiled_readiness";
import { compiledSeed } from "./compiled_seed";
import { compiledShotJson, defaultCompiledShot, type CompiledShot } from "./compiled_shot";
import { chooseShotImage, deleteShot, leaveShot, openReanchor } from "./shot_actions";
import { droppedReferencesSentence, findVersion, nextReferences, takenReferences, type NextReference } from "./shot_bindings";
import type { ShotEdits } from "./shot_edits";
import { ShotEditorService, type ShotEditorState } from "./shot_editor_service";
import { shotPrompt } from "./shot_prompt";
import { failureRetryParams, generateParams, retryParams, shownGeneration } from "./shot_send";
import { useOutputChoices, type OutputChoiceState } from "./use_output_choices";
import { usePkAssets, useShotItems } from "./use_shot_sources";

export type ReferenceImages = ReturnType<typeof useManyVersionsReferenceImages>;

/** A shot that loaded, with everything its views show and the actions they offer. */
export interface ShotWorkspaceModel {
  projectId: string;
  editor: ShotEditorService;
  state: ShotEditorState;
  shot: StoryboardShot;
  edits: ShotEdits;
  mode: PromptMode;
  engine: RenderEngine;
  compile: CompilePreviewState;
  shotPlan: CompiledShot;
  pkAssets: readonly PkAssetRow[];
  items: readonly StoryboardShotItem[];
  assets: readonly Asset[];
  categories: readonly AssetCategory[];
  referenceImages: ReferenceImages;
  references: readonly NextReference[];
  dropped: string | null;
  styleName: string | null;
  prompt: string;
  rows: readonly StoryboardShotGeneration[];
  loadSrc: (generationId: string) => Promise<string | null>;
  selected: StoryboardShotGeneration | null;
  inFlight: boolean;
  progress: string | null;
  canSend: boolean;
  label: string;
  name: string;
  canMakeVideo: boolean;
  output: OutputChoiceState;
  send: () => void;
  goBack: () => Promise<void>;
  deleteShot: () => Promise<void>;
  choose: (generationId: string) => Promise<void>;
  deleteGeneration: (generationId: string) => Promise<void>;
  switchMode: (on: boolean) => void;
  openAnchorPicker: () => void;
  openVideo: () => void;
  openFix: (target: FixTarget) => void;
}

export type ShotWorkspaceView = { status: "loading" | "unreadable" | "missing" } | { status: "ready"; workspace: ShotWorkspaceModel };

function useShotEditor(projectId: string, shotId: string): ShotEditorService {
  const service = useMemo(() => new ShotEditorService(projectId, shotId), [projectId, shotId]);
  useEffect(() => {
    void service.start();
    return () => service.dispose();
  }, [service]);
  return service;
}

export function useShotWorkspace({ projectId, route, back, openAsset, openVideo }: SurfaceViewProps): ShotWorkspaceView {
  const video = useVideoCapability();
  const navigate = useNavigate();
  const shotId = route.view === "shot" ? route.shotId : "";
  const editor = useShotEditor(projectId, shotId);
  const state = useSyncExternalStore(editor.subscribe, editor.getSnapshot, editor.getSnapshot);
  const { shot, edits } = state;
  const generations = useShotGenerations(projectId, shotId);
  const assetState = useServiceSnapshot(storyboardAssets);
  const filePath = shot?.filePath ?? null;
  const filePaths = useMemo(() => (filePath === null ? [] : [filePath]), [filePath]);
  const paragraphsByPath = useDocumentParagraphs(projectId, filePaths);
  const paragraphs = filePath === null ? null : (paragraphsByPath.get(filePath) ?? null);
  const mode = edits?.promptkitMode === true ? "compiled" : "freeform";
  const engine = useRenderEngine("shot", mode);
  const output = useOutputChoices();
  const { tier, sizePreset, lockedSeed } = output;
  const [selectedId, setSelectedId] = useState<string | null>(null);

  useEffect(() => storyboardAssets.setProject(projectId), [projectId]);

  const pkAssets = usePkAssets(projectId, mode === "compiled" || engine.backend === "comfyui");
  const items = useShotItems(shotId);
  const categories = useServiceSnapshot(storyboardCategories).categories;
  const boundVersionIds = [edits?.subjectVersionId ?? null, edits?.locationVersionId ?? null, ...items.map((item) => item.assetVersionId)].filter((id): id is string => id !== null);
  const referenceImages = useManyVersionsReferenceImages(boundVersionIds);
  const references =
    edits === null
      ? []
      : nextReferences(
          { subjectVersionId: edits.subjectVersionId, subjectImageId: edits.subjectReferenceImageId, locationVersionId: edits.locationVersionId, locationImageId: edits.locationReferenceImageId, items },
          referenceImages.getImages,
          (versionId) => findVersion(assetState.assets, versionId)?.version.name ?? null,
        );
  const declaredSlots = engine.backend === "comfyui" ? (engine.pinnedQuality?.refSlots ?? null) : null;
  const dropped = declaredSlots === null ? null : droppedReferencesSentence(references.length, takenReferences(references, declaredSlots));
  const style = BUILT_IN_STYLES.find((candidate) => candidate.id === edits?.styleId) ?? null;
  const prompt = edits === null ? "" : shotPrompt(edits, items, assetState.assets, engine.capabilities.style);

  const shotPlan = edits?.shotPlan ?? defaultCompiledShot();
  const compile = useCompilePreview(projectId, compiledShotJson(shotPlan), engine.capabilities.qualityTier ? tier : null, mode === "compiled");

  const rows = generations.generations;
  const selected = shownGeneration(rows, selectedId);
  const inFlight = generations.inFlightCount > 0;
  const progress = progressText(generations.progress);
  const ready = state.loadState === "ready";
  const canSend =
    ready &&
    !inFlight &&
    (mode === "freeform" ? prompt.trim() !== "" : engine.backend === "comfyui" && !workflowBlocksCompiled(engine) && compile.preview?.compiled != null);

  const paramsNow = useCallback(
    (): ShotGenerateParams => generateParams({ mode, prompt, capabilities: engine.capabilities, sizePreset, tier, lockedSeed }),
    [mode, prompt, engine.capabilities, sizePreset, tier, lockedSeed],
  );

  const run = useCallback(
    async (params: ShotGenerateParams) => {
      if (!(await editor.save("before-generate"))) return;
      const row = await generations.generate(params, (error) => editor.recordFailure(params, error));
      if (row !== null && row.status === "rendered") setSelectedId(row.id);
    },
    [editor, generations],
  );

  const send = useCallback(() => {
    if (canSend) void run(paramsNow());
  }, [canSend, run, paramsNow]);

  useSendShortcut(send);

  const retryGeneration = useCallback(
    (generationId: string) => {
      const row = rows.find((candidate) => candidate.id === generationId);
      if (row === undefined) return;
      const params = retryParams(row, paramsNow(), mode);
      if (params !== null) void run(params);
    },
    [rows, paramsNow, mode, run],
  );

  const retryFailure = useCallback(
    (failureId: string) => {
      const failure = editor.takeFailure(failureId);
      if (failure !== null) void run(failureRetryParams(failure.params, mode));
    },
    [editor, mode, run],
  );

  const label = editorLabel(shot, paragraphs);
  const name = shot === null ? "" : displayName(edits?.title ?? shot.title, label);

  useEffect(() => {
    if (!ready || shot === null) {
      shotTranscriptBridge.publish(null);
      return;
    }
    shotTranscriptBridge.publish({
      shotId,
      displayName: name,
      generations: rows,
      failures: state.failedGenerations,
      selectedId: selected?.id ?? null,
      chosenId: shot.chosenGenerationId ?? null,
      progressText: progress,
      loadThumb: (generation) => storyboardShots.getGenerationThumbSrc(generation),
      select: setSelectedId,
      retryGeneration,
      retryFailure,
      dismissFailure: (failureId) => void editor.takeFailure(failureId),
    });
  }, [ready, shot, shotId, name, rows, state.failedGenerations, selected?.id, progress, retryGeneration, retryFailure, editor]);
  useEffect(() => () => shotTranscriptBridge.publish(null), []);

  if (state.loadState === "loading" || state.loadState === "unreadable") return { status: state.loadState };
  if (state.loadState === "missing" || shot === null || edits === null) return { status: "missing" };

  const deleteGeneration = async (generationId: string) => {
    if (!(await ask("Delete this generation?", { title: "Delete generation", kind: "warning" }))) return;
    if ((await generations.delete(generationId)) && selectedId === generationId) setSelectedId(null);
  };

  return {
    status: "ready",
    workspace: {
      projectId,
      editor,
      state,
      shot,
      edits,
      mode,
      engine,
      compile,
      shotPlan,
      pkAssets,
      items,
      assets: assetState.assets,
      categories,
      referenceImages,
      references,
      dropped,
      styleName: style?.name ?? null,
      prompt,
      rows,
      loadSrc: generations.getDataUrl,
      selected,
      inFlight,
      progress,
      canSend,
      label,
      name,
      canMakeVideo: video.status === "resolved" && video.capable,
      output,
      send,
      goBack: () => leaveShot(state.dirty, back),
      deleteShot: () => deleteShot(shot, back),
      choose: (generationId) => chooseShotImage(shot.id, generationId),
      deleteGeneration,
      switchMode: (on) => void (on ? editor.setMode(true, compiledSeed(shot, edits, items, assetState.assets, pkAssets)) : editor.setMode(false, null)),
      openAnchorPicker: () => openReanchor(projectId, shot, editor),
      openVideo: () => openVideo(shot.id),
      openFix: (target) => (target.kind === "asset" ? openAsset(target.assetId) : navigate(`${storyboardBase(projectId)}/style`)),
    },
  };
}
