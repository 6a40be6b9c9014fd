// The data Watch and the export dialog share: the storyboard store's shots, the
// paragraphs of their documents, the narration of each document that has a shot to show,
// and the chosen clip of each shot that has one. Late answers after unmount are dropped.
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { listParagraphAudio, listShotVideoGenerations } from "../../../bindings/commands";
import type { ParagraphAudio, StoryboardShot } from "../../../bindings/types";
import { listen } from "../../../ipc/native_channel";
import { storyboardShots } from "../shots_service";
import { useDocumentParagraphs } from "../use_document_paragraphs";
import { passageGroups, watchEntries, type PassageGroup, type WatchClip, type WatchEntry } from "./watch_entries";

export interface WatchData {
  entries: WatchEntry[];
  groups: PassageGroup[];
  loading: boolean;
}

const present = (value: string | null | undefined): value is string => value !== null && value !== undefined && value !== "";

const watched = (shot: StoryboardShot): boolean => shot.status === "anchored" && present(shot.chosenGenerationId);

function useNarration(projectId: string, filePaths: readonly string[]): { audio: ReadonlyMap<string, readonly ParagraphAudio[]>; pending: boolean } {
  const [audio, setAudio] = useState<ReadonlyMap<string, readonly ParagraphAudio[]>>(() => new Map());
  const [pending, setPending] = useState(filePaths.length > 0);
  const [epoch, setEpoch] = useState(0);
  const key = filePaths.join("\u0000");

  useEffect(() => {
    let live = true;
    const stop = listen("mcp-data-changed", (payload) => {
      if (live && payload.projectId === projectId && payload.domain === "narration") setEpoch((value) => value + 1);
    });
    return () => {
      live = false;
      void stop.then((off) => off()).catch(() => undefined);
    };
  }, [projectId]);

  useEffect(() => {
    let live = true;
    setPending(filePaths.length > 0);
    void Promise.all(
      filePaths.map(async (filePath) => {
        const result = await listParagraphAudio(projectId, filePath);
        if (result.status === "error") console.error("[useAnimaticShots] couldn't load narration for", filePath, result.error);
        return [filePath, result.status === "ok" ? result.data : []] as const;
      }),
    ).then((rows) => {
      if (!live) return;
      setAudio(new Map(rows));
      setPending(false);
    });
    return () => {
      live = false;
    };
  }, [projectId, key, epoch]);

  return { audio, pending };
}

function useChosenClips(projectId: string, shots: readonly StoryboardShot[]): ReadonlyMap<string, WatchClip> {
  const [clips, setClips] = useState<ReadonlyMap<string, WatchClip>>(() => new Map());
  const withClip = shots.filter((shot) => present(shot.chosenVideoGenerationId));
  const key = withClip.map((shot) => `${shot.id}:${shot.chosenVideoGenerationId ?? ""}`).join(",");

  useEffect(() => {
    let live = true;
    void Promise.all(
      withClip.map(async (shot) => {
        const result = await listShotVideoGenerations(projectId, shot.id);
        if (result.status === "error") {
          console.error("[useAnimaticShots] couldn't load clips for", shot.id, result.error);
          return null;
        }
        const clip = result.data.find((row) => row.id === shot.chosenVideoGenerationId && row.status === "rendered");
        return clip === undefined ? null : ([shot.id, clip] as const);
      }),
    ).then((rows) => {
      if (live) setClips(new Map(rows.filter((row) => row !== null)));
    });
    return () => {
      live = false;
    };
  }, [projectId, key]);

  return clips;
}

export function useWatchData(projectId: string): WatchData {
  const state = useSyncExternalStore(storyboardShots.subscribe, storyboardShots.getSnapshot);
  const filePaths = useMemo(() => [...state.shotsByFilePath.keys()], [state.shotsByFilePath]);
  const paragraphsByPath = useDocumentParagraphs(projectId, filePaths);
  const shown = useMemo(() => [...state.shotsByFilePath.values()].flat().filter(watched), [state.shotsByFilePath]);
  const narrated = useMemo(() => filePaths.filter((path) => (state.shotsByFilePath.get(path) ?? []).some(watched)), [filePaths, state.shotsByFilePath]);
  const { audio, pending } = useNarration(projectId, narrated);
  const clipsByShotId = useChosenClips(projectId, shown);

  return useMemo(() => {
    const entries = watchEntries({ shotsByFilePath: state.shotsByFilePath, paragraphsByPath, audioByPath: audio, clipsByShotId });
    const paragraphsPending = narrated.some((path) => !paragraphsByPath.has(path));
    return { entries, groups: passageGroups(entries), loading: state.loadingFilePaths.size > 0 || pending || paragraphsPending };
  }, [state, paragraphsByPath, audio, clipsByShotId, narrated, pending]);
}
