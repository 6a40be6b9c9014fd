// One speaker form's state and actions: the values being edited, voice remix, saving with its
// pause and "Saved" mark, deleting and previewing the voice.
import { useEffect, useRef, useState } from "react";
import { renameRefAudio } from "../../bindings/commands";
import type { RefAudioInfo, Speaker } from "../../bindings/types";
import { ConfirmService } from "../shell/confirm_service";
import { speakerService } from "./speaker_service";
import { formChanged, formValues, isBareFileName, saveInput, voiceKind, type CloningAccess, type SpeakerFormValues, type VoiceKind } from "./speaker_form_rules";
import { previewVoice } from "./voice_preview";

export const SAVE_PAUSE_MS = 400;
export const SAVED_SHOWN_MS = 1600;

export interface SpeakerFormProps {
  projectId: string;
  speaker: Speaker | null;
  installedVoices: readonly string[];
  cloning: CloningAccess;
  savedClips: RefAudioInfo[];
  onSaved: (speaker: Speaker) => void;
  onClipsChanged: () => void;
}

export type SavePhase = "idle" | "saving" | "saved";

export interface SpeakerFormModel {
  values: SpeakerFormValues;
  set: (change: Partial<SpeakerFormValues>) => void;
  kind: VoiceKind;
  builtIn: boolean;
  cloned: boolean;
  isNew: boolean;
  canSave: boolean;
  remix: boolean;
  enableRemix: () => void;
  disableRemix: () => void;
  phase: SavePhase;
  previewing: boolean;
  chooseVoice: (voice: string) => void;
  save: () => Promise<void>;
  remove: () => Promise<void>;
  preview: () => Promise<void>;
}

export function useSpeakerForm({ projectId, speaker, installedVoices, onSaved, onClipsChanged }: SpeakerFormProps): SpeakerFormModel {
  const [values, setValues] = useState<SpeakerFormValues>(() => formValues(speaker));
  const [remix, setRemix] = useState(() => (speaker?.mixVoice ?? "") !== "");
  const [phase, setPhase] = useState<SavePhase>("idle");
  const [previewing, setPreviewing] = useState(false);
  // The speaker this form just saved: its selection must not reset the form under the "Saved" mark.
  const justSaved = useRef<string | null>(null);

  const speakerId = speaker?.id ?? null;
  useEffect(() => {
    if (speakerId !== null && speakerId === justSaved.current) return;
    justSaved.current = null;
    setValues(formValues(speaker));
    setRemix((speaker?.mixVoice ?? "") !== "");
    setPhase("idle");
    // Only another speaker resets the form; a new copy of the same one does not.
  }, [speakerId]);

  useEffect(() => {
    if (phase !== "saved") return;
    const timer = setTimeout(() => setPhase("idle"), SAVED_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [phase]);

  const set = (change: Partial<SpeakerFormValues>) => setValues((current) => ({ ...current, ...change }));
  const kind = voiceKind(values.voice, installedVoices);

  const save = async () => {
    setPhase("saving");
    await new Promise((resolve) => setTimeout(resolve, SAVE_PAUSE_MS));
    let saved: Speaker;
    try {
      saved = await speakerService.saveSpeaker(saveInput(projectId, speakerId, values));
    } catch {
      // The service shows the error.
      setPhase("idle");
      return;
    }
    justSaved.current = saved.id;
    setPhase("saved");
    onSaved(saved);
    const clip = saved.refAudioPath ?? "";
    const clipName = values.clipName.trim();
    if (isBareFileName(clip) && clipName !== "") {
      const renamed = await renameRefAudio(clip, clipName);
      if (renamed.status === "error") console.error("[speaker-form] clip rename failed:", renamed.error);
    }
    onClipsChanged();
  };

  const remove = async () => {
    if (speaker === null) return;
    const confirmed = await ConfirmService.confirm({
      title: "Delete Speaker",
      message: `Are you sure you want to delete ${speaker.name}? This action cannot be undone.`,
      cancelLabel: "Cancel",
      confirmLabel: "Delete",
      confirmVariant: "danger",
    });
    if (confirmed) await speakerService.deleteSpeaker(speaker.id).catch(() => undefined);
  };

  const preview = async () => {
    setPreviewing(true);
    await previewVoice(values, kind);
    setPreviewing(false);
  };

  const chooseVoice = (voice: string) => {
    const stillBuiltIn = voiceKind(voice, installedVoices) === "built-in";
    set(stillBuiltIn ? { voice } : { voice, mixVoice: "" });
    if (!stillBuiltIn) setRemix(false);
  };

  const isNew = speaker === null;
  return {
    values,
    set,
    kind,
    builtIn: kind === "built-in",
    cloned: kind === "clone" || kind === "fine-tuned",
    isNew,
    canSave: isNew ? values.name.trim() !== "" && values.voice !== "" : formChanged(speaker, values),
    remix,
    enableRemix: () => setRemix(true),
    disableRemix: () => {
      setRemix(false);
      set({ mixVoice: "" });
    },
    phase,
    previewing,
    chooseVoice,
    save,
    remove,
    preview,
  };
}
