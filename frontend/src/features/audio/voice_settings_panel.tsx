// "Voice Settings" in the audio panel: the project's speakers as chips and the form of
// the chosen one (or of a new one).
import { useCallback, useEffect, useState } from "react";
import { listRefAudios, zarozavListVoices } from "../../bindings/commands";
import type { RefAudioInfo } from "../../bindings/types";
import { Alert } from "../../ui/alert";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { codecBlockedByRam } from "../gpu/memory_state";
import { useMemory } from "../gpu/memory_service";
import { SpeakerForm } from "./speaker_form";
import type { CloningAccess } from "./speaker_form_rules";
import { speakerService } from "./speaker_service";
import "./audio.css";

function useSavedClips(): [RefAudioInfo[], () => void] {
  const [clips, setClips] = useState<RefAudioInfo[]>([]);
  const reload = useCallback(() => {
    void listRefAudios().then((result) => {
      if (result.status === "ok") setClips(result.data);
      else console.error("[voice-settings] listing saved clips failed:", result.error);
    });
  }, []);
  useEffect(reload, [reload]);
  return [clips, reload];
}

export function VoiceSettingsPanel({ projectId }: { projectId: string | null }) {
  const state = useServiceSnapshot(speakerService);
  const memory = useMemory();
  const [installed, setInstalled] = useState<string[]>([]);
  const [clips, reloadClips] = useSavedClips();

  useEffect(() => {
    if (projectId === null) return;
    // A failed load is shown as the service error.
    speakerService.setProject(projectId).catch(() => undefined);
  }, [projectId]);

  useEffect(() => {
    void zarozavListVoices().then((result) => {
      if (result.status === "ok") setInstalled(result.data);
      else console.error("[voice-settings] listing voices failed:", result.error);
    });
  }, []);

  if (projectId === null) return <p className="voice-settings__none">Open a project to use Text-to-Speech.</p>;

  let cloning: CloningAccess = "unavailable";
  if (memory.canUseVoiceClone) cloning = "allowed";
  else if (codecBlockedByRam(memory)) cloning = "blocked-by-ram";
  const selected = state.speakers.find((speaker) => speaker.id === state.selectedSpeakerId) ?? null;

  return (
    <div className="voice-settings">
      <h2 className="voice-settings__title">Voice Settings</h2>
      <span className="speaker-form__label">Voice</span>
      <div className="voice-settings__chips" role="group" aria-label="Speakers">
        <button
          type="button"
          title="Create new voice"
          className={`voice-settings__chip${selected === null ? " voice-settings__chip--selected" : ""}`}
          aria-pressed={selected === null}
          onClick={() => speakerService.selectSpeaker(null)}
        >
          +
        </button>
        {state.speakers.map((speaker) => {
          const chosen = speaker.id === selected?.id;
          const colour = speaker.color ?? undefined;
          return (
            <button
              key={speaker.id}
              type="button"
              className={`voice-settings__chip${chosen ? " voice-settings__chip--selected" : ""}`}
              style={chosen ? { background: colour } : undefined}
              aria-pressed={chosen}
              onClick={() => speakerService.selectSpeaker(speaker.id)}
            >
              <span className="voice-settings__dot" style={{ background: colour }} aria-hidden="true" />
              {speaker.name}
            </button>
          );
        })}
      </div>
      <SpeakerForm
        projectId={projectId}
        speaker={selected}
        installedVoices={installed}
        cloning={cloning}
        savedClips={clips}
        onSaved={(saved) => speakerService.selectSpeaker(saved.id)}
        onClipsChanged={reloadClips}
      />
      {state.error !== null && <Alert variant="error">{state.error}</Alert>}
    </div>
  );
}
