// The shot workspace: one shot composed in freeform or compiled mode, its stills rendered,
// chosen and deleted, and its generation list published to the compositions rail.
import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router-dom";
import { promptkitListAssets } from "../../../bindings/commands";
import type { PkAssetRow, StoryboardShotGeneration, StoryboardShotItem } from "../../../bindings/types";
import { ask } from "../../../ipc/facilities";
import { Button } from "../../../ui/button";
import { Spinner } from "../../../ui/spinner";
import { useServiceSnapshot } from "../../engines/use_service";
import { ConfirmService } from "../../shell/confirm_service";
import { ToastService } from "../../shell/toast_service";
import { storyboardAssets } from "../assets/asset_store";
import { BUILT_IN_STYLES } from "../assets/built_in_styles";
import { useManyVersionsReferenceImages } from "../assets/reference_image_hooks";
import { storyboardCategories } from "../categories_service";
import { EngineSwitch } from "../generation/engine_switch";
import { FactsStrip } from "../generation/facts_strip";
import { FullscreenButton, FullscreenViewer } from "../generation/fullscreen_viewer";
import { GpuWaitingNotice } from "../generation/gpu_waiting_notice";
import { generationFacts } from "../generation/image_facts";
import { generationMenuItems, ImageContextMenu, type ContextMenuAt } from "../generation/image_context_menu";
import { offeredSizePresets, presetSize, QUALITY_TIERS, type SizePreset } from "../generation/output_sizes";
import { PopupChip, PopupSection } from "../generation/popup_chip";
import { shotTranscriptBridge } from "../generation/rail_bridges";
import { useRenderEngine } from "../generation/render_engine_service";
import { progressText } from "../generation/render_progress";
import { SeedControl } from "../generation/seed_control";
import { latestSeed } from "../generation/seeds";
import { useVideoCapability } from "../generation/video_capability";
import { useShotGenerations, type ShotGenerateParams } from "../generation/shot_generations";
import { readSizePreset, readTier, SHOT_SIZE_KEY, writeSizePreset, writeTier } from "../generation/stored_choices";
import { PromptPreview } from "../prompt_preview";
import { displayName, editorLabel } from "../shot_labels";
import { anchorPicker } from "../anchor_picker_service";
import { storyboardBase } from "../navigator_entries";
import { anchorPosition, type AnchorPosition } from "../shot_ranges";
import { storyboardShots } from "../shots_service";
import { shownError } from "../shown_error";
import type { SurfaceViewProps } from "../surface_views";
import { useDocumentParagraphs } from "../use_document_paragraphs";
import { BindingChips } from "./binding_chips";
import { ChipIcon } from "./chip_icons";
import { positionBlockedReason, rangesForReanchor } from "./shot_anchor";
import { CompiledPanel, CompiledPreview, CompiledReferenceChips } from "./compiled_panel";
import { workflowBlocksCompiled } from "./compiled_readiness";
import { useCompilePreview } from "./compile_preview";
import { seedCompiledShotFromFreeform, compiledShotJson, defaultCompiledShot } from "./compiled_shot";
import { CAMERA_HEIGHTS, FRAMINGS, labelOf, SCALE_HINTS, SUBJECT_SCALES } from "./freeform_vocabulary";
import { droppedReferencesSentence, findVersion, nextReferences, takenReferences, type NextReference } from "./shot_bindings";
import { ShotEditorService } from "./shot_editor_service";
import { shotPrompt } from "./shot_prompt";
import { MoreActions, TitleEditor } from "./shot_header";
import "../generation/generation.css";
import "./shot.css";

const UNLOCKED_HINT = "Unlocked. Every generation rolls a fresh seed — lock one to keep re-rendering the same composition.";
const PROMPT_PLACEHOLDER =
  "Elara grips the relic against her chest as a lantern shatters on the flagstones, inside a low vaulted crypt of carved granite arches, iron braziers, a toppled bier, rope coils, a hand cart and scattered rubble filling the middle distance.";

const POSITIONS: ReadonlyArray<{ position: AnchorPosition; text: string; title: string }> = [
  { position: "start", text: "Start", title: "Show this shot from the top of the passage" },
  { position: "end", text: "End", title: "Show this shot during the second half of the passage" },
];

const NO_ITEMS: readonly StoryboardShotItem[] = [];

const plural = (count: number, noun: string): string => `${count} ${noun}${count === 1 ? "" : "s"}`;

function useShotEditor(projectId: string, shotId: string): ShotEditorService {
  const service = useMemo(() => new ShotEditorService(projectId, shotId), [projectId, shotId]);
  useEffect(() => {
    void service.start();
    return () => service.dispose();
  }, [service]);
  return service;
}

function Stage({ generation, chosen, onChoose, onDelete, loadSrc }: { generation: StoryboardShotGeneration | null; chosen: boolean; onChoose: () => void; onDelete: () => void; loadSrc: (id: string) => Promise<string | null> }) {
  const key = generation === null ? "" : `${generation.id}|${generation.renderedAt ?? ""}`;
  const [image, setImage] = useState<{ key: string; src: string | null } | null>(null);
  const [menu, setMenu] = useState<ContextMenuAt | null>(null);
  const [fullscreen, setFullscreen] = useState(false);
  const closeFullscreen = useCallback(() => setFullscreen(false), []);
  useEffect(() => {
    if (generation === null || generation.status !== "rendered") return;
    let current = true;
    void loadSrc(generation.id).then((src) => current && setImage({ key, src }));
    return () => {
      current = false;
    };
  }, [generation, key, loadSrc]);
  if (generation === null) return <p className="gen-hint">No generations yet. Compose the shot below, then send to see results here.</p>;
  const src = image?.key === key ? image.src : null;
  return (
    <div className="shot-stage">
      {generation.status === "error" ? (
        <p className="gen-error-text">{generation.errorMessage ?? "Generation failed"}</p>
      ) : generation.status === "generating" ? (
        <p>
          <Spinner size="sm" /> Generating…
        </p>
      ) : (
        src !== null && (
          <span className="gen-image-frame">
            <img
              className="shot-stage-image"
              src={src}
              alt=""
              onContextMenu={(event) => {
                event.preventDefault();
                setMenu({ x: event.clientX, y: event.clientY });
              }}
            />
            <FullscreenButton onOpen={() => setFullscreen(true)} />
          </span>
        )
      )}
      {fullscreen && src !== null && <FullscreenViewer src={src} onClose={closeFullscreen} />}
      <ImageContextMenu at={menu} items={generationMenuItems(generation.promptUsed)} onClose={() => setMenu(null)} />
      <div className="gen-chip-row">
        {chosen ? (
          <span className="gen-rail-chosen" title="This is what plays in Watch.">
            Shot image
          </span>
        ) : (
          generation.status === "rendered" && (
            <Button size="sm" variant="secondary" title="This is what plays in Watch." onClick={onChoose}>
              Set as shot image
            </Button>
          )
        )}
        {!generation.id.startsWith("pending-") && (
          <Button size="sm" variant="ghost" onClick={onDelete}>
            Delete
          </Button>
        )}
      </div>
      {generation.status === "rendered" && <FactsStrip facts={generationFacts(generation)} />}
    </div>
  );
}

export function ShotWorkspace({ projectId, route, back, openAsset, openVideo }: SurfaceViewProps) {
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
  const [tier, setTier] = useState(() => readTier());
  const [sizePreset, setSizePreset] = useState<SizePreset>(() => readSizePreset(SHOT_SIZE_KEY));
  const [lockedSeed, setLockedSeed] = useState<number | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [pkAssets, setPkAssets] = useState<readonly PkAssetRow[]>([]);

  useEffect(() => storyboardAssets.setProject(projectId), [projectId]);

  const wantsPkAssets = mode === "compiled" || engine.backend === "comfyui";
  useEffect(() => {
    if (!wantsPkAssets) return;
    let current = true;
    void promptkitListAssets(projectId).then((result) => {
      if (!current) return;
      if (result.status === "ok") setPkAssets(result.data);
      else console.error("[ShotWorkspace] promptkit_list_assets failed:", result.error);
    });
    return () => {
      current = false;
    };
  }, [projectId, wantsPkAssets]);

  // The store answers a fresh empty list for a shot without items; one constant keeps the snapshot stable.
  const readItems = () => storyboardShots.getSnapshot().itemsByShotId.get(shotId) ?? NO_ITEMS;
  const items = useSyncExternalStore(storyboardShots.subscribe, readItems, readItems);
  useEffect(() => {
    if (shotId !== "") void storyboardShots.listItemsForShot(shotId);
  }, [shotId]);

  const subject = findVersion(assetState.assets, edits?.subjectVersionId ?? null);
  const location = findVersion(assetState.assets, edits?.locationVersionId ?? null);
  const subjectItems = items.filter((item) => item.role === "subject");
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
  const selected = rows.find((row) => row.id === selectedId) ?? rows.find((row) => row.status === "rendered") ?? null;
  const inFlight = generations.inFlightCount > 0;
  const progress = progressText(generations.progress);
  const ready = state.loadState === "ready";
  const canSend =
    ready &&
    !inFlight &&
    (mode === "freeform" ? prompt.trim() !== "" : engine.backend === "comfyui" && !workflowBlocksCompiled(engine) && compile.preview?.compiled != null);

  const paramsNow = useCallback((): ShotGenerateParams => {
    const params: ShotGenerateParams = { prompt: mode === "compiled" ? "" : prompt };
    const size = engine.capabilities.size ? presetSize(sizePreset, engine.capabilities.cinemaPreset, tier) : null;
    if (size !== null) Object.assign(params, size);
    if (engine.capabilities.seed && lockedSeed !== null) params.seed = lockedSeed;
    if (engine.capabilities.qualityTier) params.quality = tier;
    if (mode === "compiled") params.promptkit = true;
    return params;
  }, [mode, prompt, engine.capabilities, sizePreset, tier, lockedSeed]);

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

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        send();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [send]);

  const retryGeneration = useCallback(
    (generationId: string) => {
      const row = rows.find((candidate) => candidate.id === generationId);
      if (row === undefined) return;
      const current = paramsNow();
      if (mode === "freeform" && (row.promptUsed ?? "").trim() === "") return;
      void run({
        ...current,
        prompt: mode === "freeform" ? (row.promptUsed ?? "") : "",
        ...(row.width != null && row.height != null ? { width: row.width, height: row.height } : {}),
        ...(row.seedUsed != null ? { seed: row.seedUsed } : {}),
      });
    },
    [rows, paramsNow, mode, run],
  );

  const retryFailure = useCallback(
    (failureId: string) => {
      const failure = editor.takeFailure(failureId);
      if (failure === null) return;
      if (mode === "compiled") {
        const { width: _width, height: _height, ...rest } = failure.params;
        void run({ ...rest, prompt: "", promptkit: true });
      } else void run(failure.params);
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

  if (state.loadState === "loading") {
    return (
      <div className="shot-workspace shot-workspace--state">
        <p>Loading shot…</p>
        <button type="button" className="gen-link-button" onClick={back}>
          Back to Shots
        </button>
      </div>
    );
  }
  if (state.loadState === "missing" || shot === null || edits === null) {
    return (
      <div className="shot-workspace shot-workspace--state">
        <h2>Shot workspace</h2>
        <h3>Shot not found</h3>
        <p>It may have been deleted, or the link is stale.</p>
        <button type="button" className="gen-link-button" onClick={back}>
          Back to Shots
        </button>
      </div>
    );
  }

  const goBack = async () => {
    if (state.dirty && !(await ask("Discard unsaved changes?", { title: "Discard changes", kind: "warning" }))) return;
    back();
  };

  const deleteShot = async () => {
    const confirmed = await ConfirmService.confirm({ title: "Delete shot", message: "Delete this shot? This cannot be undone.", confirmLabel: "Delete", confirmVariant: "danger" });
    if (!confirmed) return;
    const result = await storyboardShots.delete(shot.filePath, shot.id);
    if (result.status === "error") ToastService.show(`Couldn't delete shot. ${shownError(result.error)}`);
    else back();
  };

  const choose = async (generationId: string) => {
    const result = await storyboardShots.setChosenGeneration(shot.id, generationId);
    if (result.status === "error") ToastService.show(`Couldn't set the shot image. ${shownError(result.error)}`);
  };

  const deleteGeneration = async (generationId: string) => {
    if (!(await ask("Delete this generation?", { title: "Delete generation", kind: "warning" }))) return;
    if ((await generations.delete(generationId)) && selectedId === generationId) setSelectedId(null);
  };

  const switchMode = (on: boolean) => {
    if (!on) return void editor.setMode(false, null);
    const defaultText = compiledShotJson(defaultCompiledShot());
    const needsSeed = shot.promptkitShot.trim() === "" && compiledShotJson(edits.shotPlan) === defaultText;
    const structured = (assetId: string | undefined) => assetId !== undefined && pkAssets.some((row) => row.assetId === assetId && row.structured);
    const seeded = needsSeed
      ? seedCompiledShotFromFreeform({
          framing: edits.framing,
          subjectScale: edits.subjectScale,
          cameraHeight: edits.cameraHeight,
          structuredLocationId: structured(location?.asset.id) ? (location?.asset.id ?? null) : null,
          structuredCast: [
            ...(subject !== null && structured(subject.asset.id) ? [{ assetId: subject.asset.id, placement: edits.subjectPlacement, pose: edits.subjectPose }] : []),
            ...subjectItems.filter((item) => structured(item.assetId)).map((item) => ({ assetId: item.assetId, placement: item.placement, pose: item.pose })),
          ],
        })
      : null;
    void editor.setMode(true, seeded !== null && compiledShotJson(seeded) === defaultText ? null : seeded);
  };

  const openAnchorPicker = () => {
    void anchorPicker.open(projectId, shot.filePath, rangesForReanchor(shot.id, storyboardShots.shotsFor(shot.filePath)), {
      initialPosition: anchorPosition(shot.anchorPosition),
      initialSelection: { startParagraphId: shot.startParagraphId, endParagraphId: shot.endParagraphId },
      confirmLabel: "Update anchor",
      onConfirm: (choice) => void editor.reanchor(choice),
    });
  };

  const framingSummary = [edits.framing !== "none" ? labelOf(FRAMINGS, edits.framing) : "", edits.cameraHeight !== "none" ? labelOf(CAMERA_HEIGHTS, edits.cameraHeight) : "", edits.subjectScale !== "none" ? labelOf(SUBJECT_SCALES, edits.subjectScale) : ""].filter(Boolean);
  const referenceCount = mode === "compiled" ? (compile.preview?.compiled?.refs.length ?? 0) : references.length;
  const sendTitle = inFlight ? "Already generating — wait for it to finish" : !canSend && mode === "freeform" ? "Compose a prompt before generating" : "Generate a new shot image (⌘/Ctrl+Enter)";

  return (
    <div className="shot-workspace">
      <header className="shot-header">
        <button type="button" className="sb-icon-button" aria-label="Back to Shots" title="Back to Shots" onClick={() => void goBack()}>
          <ChipIcon name="back" size={16} />
        </button>
        <span className="gen-section-heading">Shot workspace</span>
        <TitleEditor displayName={name} title={edits.title} onCommit={(title) => editor.edit({ title })} />
        <button type="button" className="sb-chip shot-anchor-chip" title="Change the paragraph anchor" onClick={openAnchorPicker}>
          <ChipIcon name="anchor" /> {label}
        </button>
        <div className="shot-position" role="group" aria-label="Anchor position">
          {POSITIONS.map(({ position, text, title }) => {
            const current = anchorPosition(shot.anchorPosition) === position;
            const blocked = current ? null : positionBlockedReason(shot, storyboardShots.shotsFor(shot.filePath), position);
            return (
              <button key={position} type="button" className={`gen-option${current ? " gen-option--on" : ""}`} aria-pressed={current} title={blocked ?? title} disabled={blocked !== null} onClick={() => void editor.setAnchorPosition(position)}>
                {text}
              </button>
            );
          })}
        </div>
        {state.dirty || state.saving ? (
          <Button size="sm" title="Save changes" loading={state.saving} onClick={() => void editor.save()}>
            {state.saving ? "Saving…" : "Save shot"}
          </Button>
        ) : (
          <span className="gen-hint">All changes saved</span>
        )}
        {video.status === "resolved" && video.capable && (
          <Button size="sm" variant="secondary" title="Turn this shot's still into a clip" onClick={() => openVideo(shot.id)}>
            <ChipIcon name="film" /> Make video
          </Button>
        )}
        <MoreActions onDelete={() => void deleteShot()} />
      </header>
      <div className="shot-columns">
        <section className="shot-left">
          {mode === "compiled" ? (
            <CompiledPanel
              shotPlan={shotPlan}
              onCompiledChange={(next) => editor.setCompiledShot(next)}
              assets={pkAssets}
              engine={engine}
              compile={compile}
              onOpen={(target) => (target.kind === "asset" ? openAsset(target.assetId) : navigate(`${storyboardBase(projectId)}/style`))}
            />
          ) : (
            <PromptPreview prompt={prompt} defaultOpen />
          )}
        </section>
        <section className="shot-right">
          <h3 className="gen-section-heading">Generations</h3>
          <ReferenceSummary references={mode === "compiled" ? [] : references} count={referenceCount} generations={rows.length} dropped={mode === "compiled" ? null : dropped} />
          <Stage
            generation={selected}
            chosen={selected !== null && selected.id === shot.chosenGenerationId}
            onChoose={() => selected !== null && void choose(selected.id)}
            onDelete={() => selected !== null && void deleteGeneration(selected.id)}
            loadSrc={generations.getDataUrl}
          />
        </section>
      </div>
      <footer className="shot-composer">
        <GpuWaitingNotice />
        {mode === "compiled" ? (
          <CompiledPreview compile={compile} />
        ) : (
          <>
            <label className="shot-field">
              <span>Prompt</span>
              <textarea rows={3} placeholder={PROMPT_PLACEHOLDER} value={edits.beatDescription} onChange={(event) => editor.edit({ beatDescription: event.target.value })} />
            </label>
            <p className="gen-hint">
              {referenceCount === 0 ? "No reference images attached." : referenceCount === 1 ? "Sends 1 reference image." : `Sends ${referenceCount} reference images.`}
              {dropped}
            </p>
          </>
        )}
        <div className="gen-chip-row">
          {mode === "compiled" && <CompiledReferenceChips compile={compile} />}
          {mode === "freeform" && (
            <>
              <BindingChips editor={editor} edits={edits} items={items} assets={assetState.assets} sections={categories} images={referenceImages} />
              <PopupChip icon={<ChipIcon name="framing" />} label={framingSummary.length === 0 ? "Framing" : `Framing: ${framingSummary.join(" · ")}`} title="Optional camera-distance, camera-height and subject-scale prefixes. Off by default." dot={framingSummary.length > 0}>
                <PopupSection heading="Framing">
                  <OptionRow choices={FRAMINGS} current={edits.framing} onPick={(framing) => editor.edit({ framing })} />
                </PopupSection>
                <PopupSection heading="Camera height">
                  <OptionRow choices={CAMERA_HEIGHTS} current={edits.cameraHeight} onPick={(cameraHeight) => editor.edit({ cameraHeight })} />
                </PopupSection>
                <PopupSection heading="Scale">
                  <OptionRow choices={SUBJECT_SCALES} current={edits.subjectScale} onPick={(subjectScale) => editor.edit({ subjectScale })} />
                  <p className="gen-hint">{SCALE_HINTS[edits.subjectScale]}</p>
                </PopupSection>
              </PopupChip>
              {engine.capabilities.style && (
                <PopupChip icon={<ChipIcon name="style" />} label={style?.name ?? "Style"} title="Adds this style's medium, light and palette language around your prompt." dot={style !== null}>
                  <button type="button" className="gen-option" title="No style boilerplate — the prompt is sent as written." onClick={() => editor.edit({ styleId: "" })}>
                    None
                  </button>
                  {BUILT_IN_STYLES.map((candidate) => (
                    <button key={candidate.id} type="button" className={`gen-option${candidate.id === edits.styleId ? " gen-option--on" : ""}`} title={candidate.description} onClick={() => editor.edit({ styleId: candidate.id })}>
                      {candidate.name}
                    </button>
                  ))}
                </PopupChip>
              )}
              <PopupChip icon={<ChipIcon name="notes" />} label="Notes" title="Style cues, lighting, camera details." dot={edits.promptText.trim() !== ""}>
                <label className="shot-field">
                  <span>Style notes</span>
                  <textarea rows={3} placeholder="dramatic lighting, cinematic, soft shadows…" value={edits.promptText} onChange={(event) => editor.edit({ promptText: event.target.value })} />
                </label>
                <p className="gen-hint">Appended to the prompt at generation time.</p>
              </PopupChip>
            </>
          )}
          <PopupChip icon={<ChipIcon name="output" />} label="Output" title="Mode, engine, size, quality, seed" dot={mode === "compiled"} align="right">
            <PopupSection heading="Mode">
              <div className="gen-chip-row">
                <button type="button" className={`gen-option${mode === "freeform" ? " gen-option--on" : ""}`} title="Write the prompt yourself." onClick={() => mode !== "freeform" && switchMode(false)}>
                  Freeform
                </button>
                <button
                  type="button"
                  className={`gen-option${mode === "compiled" ? " gen-option--on" : ""}`}
                  title={engine.backend === "comfyui" ? "Build the shot from your Library; the prompt and the reference chain are compiled for you." : "Compiled shots render on Your ComfyUI — switch backends to use them"}
                  disabled={engine.backend !== "comfyui" && mode !== "compiled"}
                  onClick={() => mode !== "compiled" && switchMode(true)}
                >
                  Compiled
                </button>
              </div>
              {engine.backend !== "comfyui" && <p className="gen-hint">Compiled shots render on Your ComfyUI — switch backends to use them.</p>}
            </PopupSection>
            <EngineSwitch engine={engine} />
            {engine.capabilities.size && (
              <PopupSection heading="Size">
                <div className="gen-chip-row">
                  {offeredSizePresets(engine.capabilities.cinemaPreset).map((preset) => (
                    <button
                      key={preset.id}
                      type="button"
                      className={`gen-option${preset.id === sizePreset ? " gen-option--on" : ""}`}
                      onClick={() => {
                        setSizePreset(preset.id);
                        writeSizePreset(SHOT_SIZE_KEY, preset.id);
                      }}
                    >
                      {preset.label}
                    </button>
                  ))}
                </div>
              </PopupSection>
            )}
            {engine.capabilities.qualityTier && (
              <PopupSection heading="Quality">
                <div className="gen-chip-row">
                  {QUALITY_TIERS.map((quality) => (
                    <button
                      key={quality.id}
                      type="button"
                      className={`gen-option${quality.id === tier ? " gen-option--on" : ""}`}
                      onClick={() => {
                        setTier(quality.id);
                        writeTier(quality.id);
                      }}
                    >
                      {quality.label}
                    </button>
                  ))}
                </div>
                <p className="gen-hint">{engine.qualityHint}</p>
              </PopupSection>
            )}
            {engine.capabilities.seed && <SeedControl latestSeed={latestSeed(rows)} lockedSeed={lockedSeed} onLockChange={setLockedSeed} unlockedHint={UNLOCKED_HINT} />}
          </PopupChip>
        </div>
        <Button className="shot-send" title={sendTitle} disabled={!canSend} onClick={send}>
          {inFlight ? (progress ?? "Generating…") : "Send"}
        </Button>
      </footer>
    </div>
  );
}

/** "{n} reference image(s) · {m} generation(s)", opening the list of what the next generation sends. */
function ReferenceSummary({ references, count, generations, dropped }: { references: readonly NextReference[]; count: number; generations: number; dropped: string | null }) {
  return (
    <PopupChip label={`${plural(count, "reference image")} · ${plural(generations, "generation")}`} title="Next generation references">
      <PopupSection heading="Next generation references">
        {references.length === 0 ? (
          <p className="gen-hint">No reference images attached.</p>
        ) : (
          <ul className="shot-ref-summary">
            {references.map((ref, index) => (
              <li key={index}>
                {ref.role}: {ref.label}
              </li>
            ))}
          </ul>
        )}
        {dropped !== null && <p className="gen-hint shot-dropped">{dropped.trim()}</p>}
      </PopupSection>
    </PopupChip>
  );
}

function OptionRow<T extends string>({ choices, current, onPick }: { choices: ReadonlyArray<{ value: T; label: string }>; current: T; onPick: (value: T) => void }) {
  return (
    <div className="gen-chip-row">
      {choices.map((choice) => (
        <button key={choice.value} type="button" className={`gen-option${choice.value === current ? " gen-option--on" : ""}`} aria-pressed={choice.value === current} onClick={() => onPick(choice.value)}>
          {choice.label}
        </button>
      ))}
    </div>
  );
}
