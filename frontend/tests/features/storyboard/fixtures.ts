// Small storyboard records for the suites: a shot on a paragraph range, a document of
// paragraphs p1..pN and the reply that reads it, a shot's narration, stills and clips, and the
// assets and items bound to it.
import type { Asset, ParagraphAudio, StoryboardShot, StoryboardShotGeneration, StoryboardShotItem, StoryboardShotVideoGeneration } from "../../../src/bindings/types";
import type { ParagraphEntry } from "../../../src/features/storyboard/document_paragraphs";
import type { ShotTranscript } from "../../../src/features/storyboard/generation/rail_bridges";
import { rendered } from "../narration/fixtures";

/** A shot of one.md; a chosen still comes with the paths the native side gives it. */
export function shot(id: string, start: string, end: string, extra: Partial<StoryboardShot> = {}): StoryboardShot {
  const chosen = extra.chosenGenerationId;
  const chosenPaths = chosen === undefined || chosen === null || chosen === "" ? {} : { chosenFilePath: shotFile(id, `${chosen}.png`), chosenThumbPath: shotFile(id, `${chosen}.thumb.jpg`) };
  return {
    id,
    projectId: "p1",
    filePath: "one.md",
    startParagraphId: start,
    endParagraphId: end,
    title: "",
    beatDescription: "",
    promptText: "",
    styleId: "",
    framing: "none",
    status: "anchored",
    sortOrder: 0,
    createdAt: "2024-01-01T00:00:00Z",
    updatedAt: "2024-01-01T00:00:00Z",
    promptkitMode: false,
    promptkitShot: "",
    cameraHeight: "",
    subjectPlacement: "",
    subjectPose: "",
    subjectScale: "",
    anchorPosition: "start",
    ...chosenPaths,
    ...extra,
  };
}

export function paragraphs(count: number): ParagraphEntry[] {
  return Array.from({ length: count }, (_, i) => ({ id: `p${i + 1}`, text: `Paragraph ${i + 1}` }));
}

export const ids = (count: number): string[] => paragraphs(count).map((p) => p.id);

/** Editor JSON whose top level holds the given nodes. */
export function editorJson(...nodes: unknown[]): string {
  return JSON.stringify({ type: "doc", content: nodes });
}

export const para = (id: string | null, ...texts: string[]) => ({
  type: "paragraph",
  ...(id === null ? {} : { attrs: { id } }),
  content: texts.map((text) => ({ type: "text", text })),
});

/** The reply to get_file_content_with_json for a document of the given nodes; with none, a document not yet saved as JSON. */
export function documentReply(...nodes: unknown[]) {
  return { node_id: "n", content: "", json_content: nodes.length === 0 ? null : editorJson(...nodes), version: 1, has_json: nodes.length > 0 };
}

/** A rendered narration track of a paragraph of one.md in p1, five seconds long unless the test says otherwise. */
export function paragraphAudio(paragraphId: string, extra: Partial<ParagraphAudio> = {}): ParagraphAudio {
  return rendered(paragraphId, { projectId: "p1", filePath: "one.md", durationSecs: 5, ...extra });
}

/** Where the native side says a file of a shot's folder lies in the project. */
export const shotFile = (shotId: string, name: string): string => `.studio/storyboard/shots/${shotId}/${name}`;

/** A rendered still of shot s1; each suite adds the fields its views read. */
export function shotGeneration(id: string, change: Partial<StoryboardShotGeneration> = {}): StoryboardShotGeneration {
  const shotId = change.shotId ?? "s1";
  return { id, shotId, projectId: "p1", status: "rendered", refsUsed: 0, createdAt: "2026-01-01T00:00:00Z", backend: "cloud", filePath: shotFile(shotId, `${id}.png`), thumbPath: shotFile(shotId, `${id}.thumb.jpg`), ...change };
}

/** A rendered five-second clip of shot s1 with its own audio. */
export function clipGeneration(id: string, change: Partial<StoryboardShotVideoGeneration> = {}): StoryboardShotVideoGeneration {
  const shotId = change.shotId ?? "s1";
  return { id, shotId, projectId: "p1", status: "rendered", fps: 24, durationSecs: 5, hasAudio: true, refsUsed: 0, createdAt: "", backend: "comfyui", videoFilePath: shotFile(shotId, `${id}.mp4`), posterFilePath: shotFile(shotId, `${id}.poster.jpg`), ...change };
}

/** An asset with one version, `<id>-v`, named after it. */
export const asset = (id: string, assetType: Asset["assetType"], categoryId: string | null = null): Asset => ({
  id,
  projectId: "p1",
  assetType,
  categoryId,
  currentVersionId: `${id}-v`,
  versions: [{ id: `${id}-v`, assetId: id, versionNumber: 1, name: id, description: "", visualReferencePrompt: "", shotPrompt: "", tags: [], changeNote: "", createdAt: "2026-01-01T00:00:00Z", templateEnabled: false, label: "" }],
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-01T00:00:00Z",
});

/** An item of shot s1 bound to an asset's `<id>-v` version. */
export const shotItem = (id: string, assetId: string, role: string, change: Partial<StoryboardShotItem> = {}): StoryboardShotItem => ({ id, shotId: "s1", assetId, assetVersionId: `${assetId}-v`, role, sortOrder: 0, createdAt: "2026-01-01T00:00:00Z", placement: "none", pose: "", ...change });

/** What a shot workspace publishes to the compositions rail: shot s1 with nothing in it, and actions that do nothing. */
export function shotTranscript(change: Partial<ShotTranscript> = {}): ShotTranscript {
  return {
    shotId: "s1",
    displayName: "¶ 3",
    generations: [],
    failures: [],
    selectedId: null,
    chosenId: null,
    progressText: null,
    loadThumb: async () => null,
    select: () => {},
    retryGeneration: () => {},
    retryFailure: () => {},
    dismissFailure: () => {},
    ...change,
  };
}
