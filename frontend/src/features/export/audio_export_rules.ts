// The rules of the audio export that need no window: the formats, which files can be
// chosen, their order, lengths, the preview queue and the audiobook tags sent.
import type { AudiobookMetadata, ExportableFile, ExportableTrack } from "../../bindings/types";
import type { PlayAllTrack } from "../audio/play_all_player";
import type { ParagraphEntry } from "../storyboard/document_paragraphs";

export type AudioFormatId = "m4a" | "wav" | "m4b";

export interface AudioFormat {
  id: AudioFormatId;
  label: string;
  description: string;
  extension: string;
}

export const AUDIO_FORMATS: readonly AudioFormat[] = [
  { id: "m4a", label: "M4A (AAC)", description: "Compressed, widely compatible", extension: "m4a" },
  { id: "wav", label: "WAV", description: "Uncompressed, highest quality", extension: "wav" },
  { id: "m4b", label: "M4B (AAC)", description: "Audiobook format with chapters", extension: "m4b" },
];

export const DEFAULT_AUDIO_FORMAT: AudioFormatId = "m4a";

export function audioFormat(id: AudioFormatId): AudioFormat {
  return AUDIO_FORMATS.find((format) => format.id === id) ?? AUDIO_FORMATS[0]!;
}

/** Only the AAC formats carry audiobook tags, so only they ask for the details. */
export function takesDetails(id: AudioFormatId): boolean {
  return id !== "wav";
}

export function isRendered(track: ExportableTrack): boolean {
  return track.status === "rendered" && typeof track.audioFilePath === "string" && track.audioFilePath !== "";
}

export function renderedCount(file: ExportableFile): number {
  return file.tracks.filter(isRendered).length;
}

export type RenderedShare = "complete" | "partial" | "none";

export function renderedShare(file: ExportableFile): RenderedShare {
  const rendered = renderedCount(file);
  if (rendered === 0) return "none";
  return rendered === file.tracks.length ? "complete" : "partial";
}

/** Whether every file that has audio is chosen, which turns "Select All" into "Deselect All". */
export function allAudioSelected(files: readonly ExportableFile[], selected: ReadonlySet<string>): boolean {
  const eligible = files.filter((file) => file.hasAudio);
  return eligible.length > 0 && eligible.every((file) => selected.has(file.filePath));
}

export function selectAllAudio(files: readonly ExportableFile[]): Set<string> {
  return new Set(files.filter((file) => file.hasAudio).map((file) => file.filePath));
}

/** The chosen files in chapter order; equal orders keep the manifest's order. */
export function selectedInChapterOrder(files: readonly ExportableFile[], selected: ReadonlySet<string>): ExportableFile[] {
  return files.filter((file) => selected.has(file.filePath)).sort((a, b) => a.chapterOrder - b.chapterOrder);
}

/** The files' lengths plus every pause after one of their tracks. */
export function totalDuration(files: readonly ExportableFile[]): number {
  return files.reduce((sum, file) => sum + file.totalDurationSecs + file.tracks.reduce((pauses, track) => pauses + (track.pauseAfterSecs ?? 0), 0), 0);
}

/** A track of the preview queue and the chapter it belongs to. */
export interface PreviewTrack {
  track: PlayAllTrack;
  filePath: string;
  chapterName: string;
}

/** The rendered tracks of the files, in the files' order, as the play-all player takes them. */
export function previewTracks(files: readonly ExportableFile[]): PreviewTrack[] {
  return files.flatMap((file) =>
    file.tracks.filter(isRendered).map((track) => ({
      track: { id: track.paragraphId, audioFilePath: track.audioFilePath ?? "", pauseAfterSecs: track.pauseAfterSecs ?? null },
      filePath: file.filePath,
      chapterName: file.chapterName,
    })),
  );
}

/** "Paragraph {n}" by its place among the document's paragraphs; by the id's first characters while that place is unknown. */
export function trackLabel(track: ExportableTrack, paragraphs: readonly Pick<ParagraphEntry, "id">[] = []): string {
  const place = paragraphs.findIndex((paragraph) => paragraph.id === track.paragraphId);
  return place >= 0 ? `Paragraph ${place + 1}` : `Paragraph ${track.paragraphId.slice(0, 8)}`;
}

/** The list with the entry at `index` swapped with its neighbour `delta` away; unchanged at the ends. */
export function moveEntry<T>(list: readonly T[], index: number, delta: -1 | 1): T[] {
  const other = index + delta;
  const moved = [...list];
  const a = moved[index];
  const b = moved[other];
  if (a === undefined || b === undefined) return moved;
  moved[index] = b;
  moved[other] = a;
  return moved;
}

/** Each file's chapter order becomes its index in `paths`. */
export function withChapterOrder(files: readonly ExportableFile[], paths: readonly string[]): ExportableFile[] {
  return files.map((file) => {
    const index = paths.indexOf(file.filePath);
    return index === -1 ? file : { ...file, chapterOrder: index };
  });
}

export interface AudiobookDetails {
  author: string;
  bookTitle: string;
  coverImagePath: string | null;
}

export const EMPTY_DETAILS: AudiobookDetails = { author: "", bookTitle: "", coverImagePath: null };

const given = (text: string): string | null => (text.trim() === "" ? null : text.trim());

/** The tags sent with the export: none for WAV, and none when no detail is set. */
export function audiobookMetadata(format: AudioFormatId, details: AudiobookDetails): AudiobookMetadata | null {
  if (!takesDetails(format)) return null;
  const author = given(details.author);
  const bookTitle = given(details.bookTitle);
  if (author === null && bookTitle === null && details.coverImagePath === null) return null;
  return { title: bookTitle, author, bookTitle, coverImagePath: details.coverImagePath };
}

export function plural(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}
