import type { ExportableFile, ExportableTrack, PdfExportableFile } from "../../../src/bindings/types";

export function track(paragraphId: string, extra: Partial<ExportableTrack> = {}): ExportableTrack {
  return { paragraphId, audioFilePath: `${paragraphId}.wav`, durationSecs: 10, status: "rendered", ...extra };
}

/** A document of the audio manifest; its length is the sum of its tracks' as the native side adds it. */
export function audioFile(filePath: string, tracks: ExportableTrack[], extra: Partial<ExportableFile> = {}): ExportableFile {
  const rendered = tracks.some((t) => t.status === "rendered" && t.audioFilePath != null);
  return {
    filePath,
    fileName: filePath.slice(filePath.lastIndexOf("/") + 1),
    chapterName: filePath.replace(/^.*\//, "").replace(/\.md$/, ""),
    chapterOrder: 0,
    tracks,
    totalDurationSecs: tracks.reduce((sum, t) => sum + (t.durationSecs ?? 0), 0),
    hasAudio: rendered,
    trackCount: tracks.length,
    ...extra,
  };
}

export function pdfFile(filePath: string, wordCount: number): PdfExportableFile {
  return { filePath, fileName: filePath.slice(filePath.lastIndexOf("/") + 1), wordCount, fileType: filePath.slice(filePath.lastIndexOf(".") + 1) };
}
