// The video workspace of a shot: its frames, references, motion and output settings on
// the left, one lane of clips per open half on the right. A pair opens at its start
// shot; the workspace needs a ComfyUI that can render video.
import { useEffect, useMemo, useSyncExternalStore, type KeyboardEvent, type SyntheticEvent } from "react";
import { useNavigate } from "react-router-dom";
import type { StoryboardShot, StoryboardShotItem } from "../../../bindings/types";
import { Button } from "../../../ui/button";
import { useServiceSnapshot } from "../../engines/use_service";
import { storyboardAssets } from "../assets/asset_store";
import { useManyVersionsReferenceImages } from "../assets/reference_image_hooks";
import { GpuWaitingNotice } from "../generation/gpu_waiting_notice";
import { QUALITY_TIERS } from "../generation/output_sizes";
import { clipRailBridge } from "../generation/rail_bridges";
import { progressText } from "../generation/render_progress";
import { SeedControl } from "../generation/seed_control";
import { latestSeed } from "../generation/seeds";
import { useVideoCapability, videoReasonText } from "../generation/video_capability";
import { storyboardBase } from "../navigator_entries";
import { displayName, rangeLabel } from "../shot_labels";
import { nextReferences } from "../shot/shot_bindings";
import { editsOf } from "../shot/shot_edits";
import { shotPrompt } from "../shot/shot_prompt";
import { storyboardShots } from "../shots_service";
import type { SurfaceViewProps } from "../surface_views";
import { useDocumentParagraphs } from "../use_document_paragraphs";
import { ClipLane } from "./clip_lane";
import { FramePicker } from "./frame_picker";
import { framesFor, GRID_STEP_SECS, MAX_CLIP_SECS, MIN_CLIP_SECS, oneDecimal } from "./frame_grid";
import { CAMERA_MOVES, motionPrompt, PACINGS } from "./motion";
import { VideoComposerService } from "./video_composer_service";
import { aspectWarning, generateGate, halfNarrationSecs, laneLengthSecs, laneSlotSecs, laneTitle, laneWarnings, openHalves, WORKFLOWS, type Half } from "./video_lanes";
import "../generation/generation.css";
import "./video.css";

const NO_ITEMS: readonly StoryboardShotItem[] = [];
const UNLOCKED_HINT = "Unlocked. A fresh seed is rolled for every clip.";

function Screen({ heading, text, action }: { heading: string; text?: string; action: { label: string; run: () => void } }) {
  return (
    <div className="vid-screen">
      <p className="gen-section-heading">Video workspace</p>
      <h2>{heading}</h2>
      {text !== undefined && <p className="gen-hint">{text}</p>}
      <Button variant="secondary" onClick={action.run}>
        {action.label}
      </Button>
    </div>
  );
}

/** A labelled row of option chips, one of them on; a blocked chip is disabled and says why. */
function ChipChoice<V extends string>({ label, choices, current, blocked = () => null, onPick }: { label: string; choices: ReadonlyArray<{ value: V; label: string }>; current: V; blocked?: (value: V) => string | null; onPick: (value: V) => void }) {
  return (
    <>
      <span className="vid-label">{label}</span>
      <div className="gen-chip-row">
        {choices.map((choice) => {
          const reason = blocked(choice.value);
          return (
            <button key={choice.value} type="button" className={`gen-option${current === choice.value ? " gen-option--on" : ""}`} disabled={reason !== null} title={reason ?? undefined} onClick={() => onPick(choice.value)}>
              {choice.label}
            </button>
          );
        })}
      </div>
    </>
  );
}

const QUALITY_CHOICES = QUALITY_TIERS.map((tier) => ({ value: tier.id, label: tier.label }));

function useItems(shotId: string | null): readonly StoryboardShotItem[] {
  const read = () => (shotId === null ? NO_ITEMS : (storyboardShots.getSnapshot().itemsByShotId.get(shotId) ?? NO_ITEMS));
  const items = useSyncExternalStore(storyboardShots.subscribe, read, read);
  useEffect(() => {
    if (shotId !== null) void storyboardShots.listItemsForShot(shotId);
  }, [shotId]);
  return items;
}

export function VideoWorkspace({ projectId, route, openShot }: SurfaceViewProps) {
  const navigate = useNavigate();
  const shotId = route.view === "video" ? route.shotId : "";
  const capability = useVideoCapability();
  const service = useMemo(() => new VideoComposerService(projectId, shotId), [projectId, shotId]);
  const state = useSyncExternalStore(service.subscribe, service.getSnapshot, service.getSnapshot);
  const base = storyboardBase(projectId);

  useEffect(() => {
    if (shotId === "new") navigate(`${base}/timeline`, { replace: true });
  }, [shotId, base, navigate]);
  // The shots store is pointed at the project by the surface, whose effect runs after ours.
  const readStoreProject = () => storyboardShots.projectId;
  const storeProject = useSyncExternalStore(storyboardShots.subscribe, readStoreProject, readStoreProject);
  const canActivate = capability.capable && storeProject === projectId;
  useEffect(() => {
    if (!canActivate) return;
    void service.activate();
    return () => {
      service.deactivate();
      clipRailBridge.publish(null);
    };
  }, [service, canActivate]);
  useEffect(() => {
    if (state.redirectTo !== null) navigate(`${base}/compose/video/${encodeURIComponent(state.redirectTo)}`, { replace: true });
  }, [state.redirectTo, base, navigate]);

  const { shot, mateShot } = state;
  const assets = useServiceSnapshot(storyboardAssets).assets;
  const startItems = useItems(shot?.id ?? null);
  const endItems = useItems(mateShot?.id ?? null);
  const paragraphsByPath = useDocumentParagraphs(projectId, shot === null ? [] : [shot.filePath]);
  const paragraphs = shot === null ? null : (paragraphsByPath.get(shot.filePath) ?? null);
  const boundIds = [shot?.subjectAssetVersionId ?? null, shot?.locationAssetVersionId ?? null].filter((id): id is string => id !== null && id !== "");
  const referenceImages = useManyVersionsReferenceImages(boundIds);
  const references =
    shot === null
      ? []
      : nextReferences(
          { subjectVersionId: shot.subjectAssetVersionId ?? null, subjectImageId: shot.subjectReferenceImageId ?? null, locationVersionId: shot.locationAssetVersionId ?? null, locationImageId: shot.locationReferenceImageId ?? null, items: [] },
          referenceImages.getImages,
          () => null,
        );

  const isPair = mateShot !== null;
  const layout = service.layout;
  const halves = openHalves(layout);
  const inputs = service.lengthInputs();
  const promptOf = (of: StoryboardShot | null, items: readonly StoryboardShotItem[]) => (of === null ? "" : motionPrompt(shotPrompt(editsOf(of), items, assets, true), state.motion));
  const prompts: Record<Half, string> = { start: promptOf(shot, startItems), end: promptOf(mateShot, endItems) };
  const stillsOf = (id: string | null) => (id === null ? [] : (state.stillsByShotId.get(id) ?? []));
  const startStills = stillsOf(shot?.id ?? null);
  const endSource = state.endSourceShotId;
  const endStills = stillsOf(endSource);
  const allStills = [...state.stillsByShotId.values()].flat();
  const stillById = (id: string | null) => allStills.find((still) => still.id === id) ?? null;
  const startStill = stillById(state.startId);
  const endStill = stillById(state.endId);
  const gate = (half: Half) =>
    generateGate({
      generatingHere: state.lanes[half].generating,
      generatingOther: state.lanes[half === "start" ? "end" : "start"].generating,
      prompt: prompts[half],
      workflow: state.workflow,
      firstFrame: service.isPair && layout === "split" && half === "end" ? state.endId : state.startId,
      referenceCount: references.length,
    });

  const label = shot === null ? "" : rangeLabel(shot.startParagraphId, shot.endParagraphId, paragraphs);
  const name = shot === null ? "" : displayName(shot.title, label);

  // The rail follows the open lanes while the workspace is ready.
  useEffect(() => {
    if (state.loadState !== "ready" || shot === null) return;
    const lanes = halves.map((half) => ({ title: laneTitle(half, halves.length), clips: state.lanes[half].clips }));
    const progress = halves.map((half) => state.lanes[half].comfyProgress).find((entry) => entry !== null) ?? null;
    clipRailBridge.publish({
      displayName: name,
      lanes,
      chosenId: shot.chosenVideoGenerationId ?? null,
      inFlightCount: lanes.reduce((sum, lane) => sum + lane.clips.filter((clip) => clip.status === "generating").length, 0),
      progressText: progressText(progress),
      posterSrc: () => null,
    });
  }, [state, name, layout]);

  const backToShot = { label: "Back to shot", run: () => openShot(shotId) };
  if (!capability.capable && capability.status !== "resolved") return <Screen heading="Checking your ComfyUI for video support…" action={backToShot} />;
  if (!capability.capable) return <Screen heading="Video isn’t available" text={videoReasonText(capability.reason ?? "not_capable", capability.detail)} action={backToShot} />;
  if (state.loadState === "missing") return <Screen heading="Shot not found" text="This shot no longer exists. It may have been deleted, or the link is stale." action={{ label: "Back to Shots", run: () => navigate(`${base}/timeline`) }} />;
  if (state.loadState === "loading" || shot === null) return <Screen heading="Loading shot…" action={backToShot} />;

  const generate = (half: Half) => {
    if (gate(half) === null) void service.generate(half, prompts[half]);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Enter" || !(event.ctrlKey || event.metaKey)) return;
    const half = halves.find((entry) => gate(entry) === null);
    if (half === undefined) return;
    event.preventDefault();
    generate(half);
  };
  const passage = state.passageSecs;
  const split = layout === "split";
  const startNarration = halfNarrationSecs("start", false, passage, null);
  const snappedHalf = service.snappedHalf();
  const storedSplit = shot.pairSplitSecs ?? null;
  const aspect = aspectWarning(state.workflow, startStill, endStill);
  const hasStartStill = startStills.some((still) => still.status === "rendered");
  const currentSplit = passage === null ? 0 : (halfNarrationSecs("start", true, passage, storedSplit) ?? 0);
  // The split is saved once the slider is let go, whichever way it was moved.
  const commitSplit = (event: SyntheticEvent<HTMLInputElement>) => void service.setSplit(Number(event.currentTarget.value));

  return (
    <div className="vid-workspace" onKeyDown={onKeyDown}>
      <header className="vid-header">
        <Button size="sm" variant="ghost" aria-label="Back to shot" onClick={() => openShot(shot.id)}>
          ←
        </Button>
        <p className="gen-section-heading">Video workspace</p>
        <h2>{name}</h2>
      </header>
      <div className="vid-columns">
        <div className="vid-left">
          <section className="vid-section">
            <h3 className="gen-section-heading">Frames</h3>
            <FramePicker label={split ? "Start image · start clip" : "Start image"} still={startStill} emptyText="No image picked" stills={startStills} ownShot onPick={(id) => service.setStartId(id)} />
            <FramePicker
              label={split ? "End image · end clip" : "End image"}
              still={endStill}
              emptyText={split ? "No image picked" : "First frame only"}
              stills={endStills}
              ownShot={endSource === (mateShot?.id ?? null)}
              onPick={(id) => service.setEndFrame(endSource, id)}
              source={{ shotId: endSource, candidates: state.candidateShots, onChange: (id) => service.setEndFrame(id, null), allowNone: !split }}
            />
            {isPair && <p className="gen-hint">{split ? "Two clips: each starts from its own image and covers its own half of the passage." : "One video for the whole passage: it starts on the start image and lands on the end image."}</p>}
          </section>
          <section className="vid-section">
            <h3 className="gen-section-heading">References</h3>
            {references.length === 0 ? (
              <p className="gen-hint">No reference images bound — bind a character or location in the shot workspace.</p>
            ) : (
              <ul className="vid-references">
                {references.map((reference) => (
                  <li key={reference.slot}>
                    {reference.role} · {reference.label}
                  </li>
                ))}
              </ul>
            )}
            <p className="gen-hint">Sent only by Reference to video (text-to-video on the reference model).</p>
          </section>
          <section className="vid-section">
            <h3 className="gen-section-heading">Motion</h3>
            <ChipChoice label="Camera" choices={CAMERA_MOVES} current={state.motion.cameraMove} onPick={(cameraMove) => service.setMotion({ cameraMove })} />
            <ChipChoice label="Pacing" choices={PACINGS} current={state.motion.pacing} onPick={(pacing) => service.setMotion({ pacing })} />
            <label className="vid-field">
              Subject action
              <input value={state.motion.subjectAction} placeholder="he raises the lamp" onChange={(event) => service.setMotion({ subjectAction: event.target.value })} />
            </label>
            <label className="vid-field">
              Notes
              <input value={state.motion.notes} placeholder="rain on the lens" onChange={(event) => service.setMotion({ notes: event.target.value })} />
            </label>
            <details open className="vid-prompt">
              <summary>Prompt</summary>
              <p className="gen-hint">The prompt sent to the video model — the shot's description plus the motion you add here.</p>
              <pre>{prompts.start}</pre>
            </details>
          </section>
          <section className="vid-section">
            <h3 className="gen-section-heading">Output</h3>
            <ChipChoice
              label="Workflow"
              choices={WORKFLOWS}
              current={state.workflow}
              blocked={(workflow) => (workflow === "img2vid" ? (hasStartStill ? null : "This shot has no rendered still yet.") : workflow === "ref2vid" ? (references.length > 0 ? null : "No character or location with a reference image is bound to this shot.") : null)}
              onPick={(workflow) => service.setWorkflow(workflow)}
            />
            {!isPair ? (
              <div className="vid-length">
                <span className="vid-label">Length</span>
                <p className="gen-hint">
                  {oneDecimal(laneLengthSecs("start", inputs))} s · {framesFor(laneLengthSecs("start", inputs))} frames
                  {state.lengthSource === "narration" && startNarration !== null ? ` · narration ${oneDecimal(startNarration)} s` : ""}
                </p>
                <div className="gen-chip-row">
                  <button
                    type="button"
                    className={`gen-option${state.lengthSource === "narration" ? " gen-option--on" : ""}`}
                    disabled={startNarration === null}
                    title={startNarration === null ? "This shot's passage has no measured narration yet." : undefined}
                    onClick={() => service.useNarrationLength()}
                  >
                    {startNarration === null ? "Narration" : `Narration (${oneDecimal(startNarration)} s)`}
                  </button>
                  <button type="button" className={`gen-option${state.lengthSource === "manual" ? " gen-option--on" : ""}`} onClick={() => service.setManualDuration(state.manualDurationSecs)}>
                    Manual
                  </button>
                </div>
                <input
                  type="range"
                  aria-label="Clip length in seconds"
                  min={MIN_CLIP_SECS}
                  max={MAX_CLIP_SECS}
                  step={0.1}
                  value={state.lengthSource === "manual" ? state.manualDurationSecs : laneLengthSecs("start", inputs)}
                  onChange={(event) => service.setManualDuration(Number(event.target.value))}
                />
                {startNarration === null && <p className="gen-hint">No measured narration for this passage — set the length by hand.</p>}
                <p className="gen-hint">Snapped up to the model’s frame grid (17k+5 at 24 fps).</p>
              </div>
            ) : (
              <div className="vid-length">
                <span className="vid-label">Passage</span>
                <p className="gen-hint">{passage === null ? "—" : `${oneDecimal(passage)} s`}</p>
                {split && passage !== null && (
                  <>
                    <span className="vid-label">Passage split</span>
                    <p className="gen-hint">
                      {oneDecimal(currentSplit)} s | {oneDecimal(passage - currentSplit)} s
                    </p>
                    <input
                      type="range"
                      aria-label="Passage split in seconds"
                      min={0}
                      max={passage}
                      step={GRID_STEP_SECS}
                      defaultValue={currentSplit}
                      key={`${storedSplit ?? "half"}`}
                      onPointerUp={commitSplit}
                      onKeyUp={commitSplit}
                      onBlur={commitSplit}
                    />
                  </>
                )}
                <div className="gen-chip-row">
                  {!split && passage !== null && (
                    <Button size="sm" variant="secondary" onClick={() => void service.splitIntoClips()}>
                      Split into clips
                    </Button>
                  )}
                  {split && passage !== null && passage <= MAX_CLIP_SECS && (
                    <Button size="sm" variant="secondary" onClick={() => void service.mergeIntoOne()}>
                      Merge into one video
                    </Button>
                  )}
                  {split && (
                    <Button size="sm" variant="ghost" disabled={passage === null || snappedHalf === storedSplit} onClick={() => void service.splitIntoClips()}>
                      Reset to half
                    </Button>
                  )}
                </div>
                <p className="gen-hint">
                  {passage === null
                    ? "This passage has no measured narration yet, so there is nothing to split."
                    : !split
                      ? "One video for the whole passage. Split it to give each half its own clip."
                      : `Where this pair turns over. Watch plays the start clip, then the end clip.${passage > MAX_CLIP_SECS ? " The passage is too long for a single render." : ""}`}
                </p>
              </div>
            )}
            <ChipChoice label="Quality" choices={QUALITY_CHOICES} current={state.qualityTier} onPick={(tier) => service.setQuality(tier)} />
            <p className="gen-hint">Draft renders a 480p canvas, Final 768p.</p>
            <SeedControl latestSeed={latestSeed([...state.lanes.start.clips, ...state.lanes.end.clips])} lockedSeed={state.lockedSeed} onLockChange={(seed) => service.setLockedSeed(seed)} unlockedHint={UNLOCKED_HINT} />
            {aspect !== null && <p className="vid-warning">{aspect}</p>}
            <GpuWaitingNotice />
          </section>
        </div>
        <div className="vid-right">
          {halves.map((half) => {
            const halfShot = service.halfShot(half);
            const lane = state.lanes[half];
            const slot = laneSlotSecs(half, inputs);
            const selected = service.selected(half);
            const chosenId = halfShot?.chosenVideoGenerationId ?? null;
            const chosenClip = lane.clips.find((clip) => clip.id === chosenId) ?? null;
            const length = laneLengthSecs(half, inputs);
            const manual = !isPair && state.lengthSource === "manual" && startNarration !== null ? { narrationSecs: startNarration, lengthSecs: length } : null;
            return (
              <ClipLane
                key={half}
                projectId={projectId}
                title={laneTitle(half, halves.length)}
                lengthSecs={length}
                clips={lane.clips}
                selected={selected}
                chosenId={chosenId}
                progressText={progressText(lane.comfyProgress)}
                gate={gate(half)}
                warnings={laneWarnings({ slotSecs: slot, chosenClip, manual })}
                onSelect={(clipId) => service.selectClip(half, clipId)}
                onToggleChosen={(clipId) => void service.toggleChosen(half, clipId)}
                onDelete={(clipId) => void service.deleteClip(half, clipId)}
                onGenerate={() => generate(half)}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}
