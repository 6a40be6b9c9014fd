// The speakers of a project as the audio editor offers them, and which one a card uses.
import { useEffect, useSyncExternalStore } from "react";
import type { Speaker } from "../../bindings/types";
import { speakerService } from "../audio/speaker_service";

const speakersOf = () => speakerService.getSpeakers();

/** Points the speaker service at the project and follows its list; a failed load is the service's error. */
export function useProjectSpeakers(projectId: string): Speaker[] {
  useEffect(() => {
    speakerService.setProject(projectId).catch((error: unknown) => console.error("[audio-editor] could not load the speakers:", error));
  }, [projectId]);
  return useSyncExternalStore(speakerService.subscribe, speakersOf, speakersOf);
}

/**
 * The speaker a card uses after its entry's speaker or the speaker list changed: the entry's
 * when it is listed; else, when there is a default, the current choice if still listed, else the default.
 */
export function chosenSpeaker(entrySpeaker: string | null, speakerIds: readonly string[], current: string | null): string | null {
  if (entrySpeaker !== null && speakerIds.includes(entrySpeaker)) return entrySpeaker;
  const fallback = speakerIds[0];
  if (fallback === undefined) return current;
  return current !== null && speakerIds.includes(current) ? current : fallback;
}
