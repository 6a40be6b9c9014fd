// The video workspace's state and derived values: the shot or pair, its stills, references and
// prompts, each lane's gate, and the clip list published to the rail while the workspace is ready.
import { useEffect, useMemo, useSyncExternalStore, type KeyboardEvent, type SyntheticEvent } from "react";
import { useNavigate } from "react-router-dom";
import type { StoryboardShot, StoryboardShotGeneration, StoryboardShotItem } from "../../../bindings/types";
import { useServiceSnapshot } from "../../../ipc/use_service_snapshot";
import { storyboardAssets } from "../assets/asset_store";
import { useManyVersionsReferenceImages } from "../assets/reference_image_hooks";
import { clipRailBridge } from "../generation/rail_bridges";
import { progressText } from "../generation/render_progress";
import { useVideoCapability, videoReasonText } from "../generation/video_capability";
import { storyboardBase } from "../navigator_entries";
import { displayName, rangeLabel } from "../shot_labels";
import { nextReferences, type NextReference } from "../shot/shot_bindings";
import { editsOf } from "../shot/shot_edits";
import { shotPrompt } from "../shot/shot_prompt";
import { SHOT_UNREADABLE, storyboardShots } from "../shots_service";
import type { SurfaceViewProps } from "../surface_routes";
import { useDocumentParagraphs } from "../use_document_paragraphs";
import type { VideoComposerState } from "./composer_state";
import { motionPrompt } from "./motion";
import { VideoComposerService } from "./video_composer_service";
import { aspectWarning, generateGate, halfNarrationSecs, laneTitle, openHalves, type Half, type LengthInputs } from "./video_lanes";
import type { ScreenProps } from "./video_screen";

const NO_ITEMS: readonly StoryboardShotItem[] = [];

/** A shot that loaded on a ComfyUI that renders video, with what the workspace's views show. */
export interface VideoWorkspaceModel {
  projectId: string;
  service: VideoComposerService;
  state: VideoComposerState;
  shot: StoryboardShot;
  mateShot: StoryboardShot | null;
  name: string;
  isPair: boolean;
  split: boolean;
  halves: readonly Half[];
  inputs: LengthInputs;
  prompts: Record<Half, string>;
  references: readonly NextReference[];
  startStills: readonly StoryboardShotGeneration[];
  endStills: readonly StoryboardShotGeneration[];
  startStill: StoryboardShotGeneration | null;
  endStill: StoryboardShotGeneration | null;
  hasStartStill: boolean;
  aspect: string | null;
  /** The start half's narration; the whole passage's when the shot is not a pair. */
  startNarration: number | null;
  passage: number | null;
  storedSplit: number | null;
  snappedHalf: number | null;
  currentSplit: number;
  /** Why a half cannot generate now, or null. */
  gate: (half: Half) => string | null;
  generate: (half: Half) => void;
  commitSplit: (event: SyntheticEvent<HTMLInputElement>) => void;
  onKeyDown: (event: KeyboardEvent<HTMLDivElement>) => void;
  openShot: () => void;
}

export type VideoWorkspaceView = { status: "screen"; screen: ScreenProps } | { status: "ready"; workspace: VideoWorkspaceModel };

function useItems(shotId: string | null): readonly StoryboardShotItem[] {
  const read = () => (shotId === null ? NO_ITEMS : (storyboardShots.getSnapshot().itemsByShotId.get(shotId) ?? NO_ITEMS));
  const items = useSyncExternalStore(storyboardShots.subscribe, read, read);
  useEffect(() => {
    if (shotId !== null) void storyboardShots.listItemsForShot(shotId);
  }, [shotId]);
  return items;
}

export function useVideoWorkspace({ projectId, route, openShot }: SurfaceViewProps): VideoWorkspaceView {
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
  const endStills = stillsOf(state.endSourceShotId);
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
  if (!capability.capable && capability.status !== "resolved") return { status: "screen", screen: { heading: "Checking your ComfyUI for video support…", action: backToShot } };
  if (!capability.capable) return { status: "screen", screen: { heading: "Video isn’t available", text: videoReasonText(capability.reason ?? "not_capable", capability.detail), action: backToShot } };
  const backToShots = { label: "Back to Shots", run: () => navigate(`${base}/timeline`) };
  if (state.loadState === "unreadable") return { status: "screen", screen: { heading: "Shot could not be read", text: SHOT_UNREADABLE, action: backToShots } };
  if (state.loadState === "missing") return { status: "screen", screen: { heading: "Shot not found", text: "This shot no longer exists. It may have been deleted, or the link is stale.", action: backToShots } };
  if (state.loadState === "loading" || shot === null) return { status: "screen", screen: { heading: "Loading shot…", action: backToShot } };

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
  const storedSplit = shot.pairSplitSecs ?? null;
  // The split is saved once the slider is let go, whichever way it was moved.
  const commitSplit = (event: SyntheticEvent<HTMLInputElement>) => void service.setSplit(Number(event.currentTarget.value));

  return {
    status: "ready",
    workspace: {
      projectId,
      service,
      state,
      shot,
      mateShot,
      name,
      isPair,
      split: layout === "split",
      halves,
      inputs,
      prompts,
      references,
      startStills,
      endStills,
      startStill,
      endStill,
      hasStartStill: startStills.some((still) => still.status === "rendered"),
      aspect: aspectWarning(state.workflow, startStill, endStill),
      startNarration: halfNarrationSecs("start", false, passage, null),
      passage,
      storedSplit,
      snappedHalf: service.snappedHalf(),
      currentSplit: passage === null ? 0 : (halfNarrationSecs("start", true, passage, storedSplit) ?? 0),
      gate,
      generate,
      commitSplit,
      onKeyDown,
      openShot: () => openShot(shot.id),
    },
  };
}
