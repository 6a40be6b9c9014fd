// The speakers of a project as the audio editor offers them, and which one a card uses.
import { useEffect, useState } from "react";
import { listSpeakers } from "../../bindings/commands";
import type { Speaker } from "../../bindings/types";

/** Loads the project's speakers whenever the project changes; a late answer of an earlier project is dropped. */
export function useProjectSpeakers(projectId: string | null): Speaker[] {
  const [speakers, setSpeakers] = useState<Speaker[]>([]);
  useEffect(() => {
    setSpeakers([]);
    if (!projectId) return undefined;
    let live = true;
    listSpeakers(projectId).then(
      (result) => {
        if (!live) return;
        if (result.status === "ok") setSpeakers(result.data);
        else console.error("[audio-editor] could not list the speakers:", result.error);
      },
      (error: unknown) => console.error("[audio-editor] could not list the speakers:", error),
    );
    return () => {
      live = false;
    };
  }, [projectId]);
  return speakers;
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
