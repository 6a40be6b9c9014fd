// The form of one speaker (or a new one): name and colour, voice and remix, the voice
// settings and effects, the reference clip of a cloned voice, a preview and the save.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { renameRefAudio } from "../../bindings/commands";
import type { RefAudioInfo, Speaker } from "../../bindings/types";
import { AppEvents } from "../../ipc/app_events";
import { Button } from "../../ui/button";
import { Menu } from "../../ui/menu";
import { Switch } from "../../ui/switch";
import { Tooltip } from "../../ui/tooltip";
import { ConfirmService } from "../shell/confirm_service";
import { CommittedSlider } from "./committed_slider";
import { ReferenceAudioField } from "./reference_audio_field";
import { speakerService } from "./speaker_service";
import {
  CLONE_VOICE,
  formChanged,
  formValues,
  isBareFileName,
  mixLabel,
  presenceLabel,
  REVERB_PRESETS,
  remixOptionGroups,
  saveInput,
  speedLabel,
  voiceKind,
  voiceOptionGroups,
  type CloningAccess,
  type SpeakerFormValues,
  type VoiceOptionGroup,
} from "./speaker_form_rules";
import { previewVoice } from "./voice_preview";

export const SAVE_PAUSE_MS = 400;
export const SAVED_SHOWN_MS = 1600;
export const HIGHLIGHT_MS = 3000;

export interface SpeakerFormProps {
  projectId: string;
  speaker: Speaker | null;
  installedVoices: readonly string[];
  cloning: CloningAccess;
  savedClips: RefAudioInfo[];
  onSaved: (speaker: Speaker) => void;
  onClipsChanged: () => void;
}

type SavePhase = "idle" | "saving" | "saved";

function VoiceSelect({ label, value, groups, onChange }: { label: string; value: string; groups: VoiceOptionGroup[]; onChange: (value: string) => void }) {
  return (
    <label className="speaker-form__field">
      <span className="speaker-form__label">{label}</span>
      <select aria-label={label} value={value} onChange={(event) => onChange(event.target.value)}>
        <option value="">None</option>
        {groups.map((group) => (
          <optgroup key={group.label} label={group.label}>
            {group.options.map((option) => (
              <option key={option.value} value={option.value} disabled={option.disabled}>
                {option.label}
              </option>
            ))}
          </optgroup>
        ))}
      </select>
    </label>
  );
}

function useNameHighlight(): { shown: boolean; hide: () => void } {
  const [shown, setShown] = useState(false);
  useEffect(() => AppEvents.on("speaker-form:highlight-name", () => setShown(true)), []);
  useEffect(() => {
    if (!shown) return;
    const timer = setTimeout(() => setShown(false), HIGHLIGHT_MS);
    const elsewhere = () => setShown(false);
    document.addEventListener("pointerdown", elsewhere);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("pointerdown", elsewhere);
    };
  }, [shown]);
  return { shown, hide: () => setShown(false) };
}

export function SpeakerForm({ projectId, speaker, installedVoices, cloning, savedClips, onSaved, onClipsChanged }: SpeakerFormProps) {
  const [values, setValues] = useState<SpeakerFormValues>(() => formValues(speaker));
  const [remix, setRemix] = useState(() => (speaker?.mixVoice ?? "") !== "");
  const [remixMenu, setRemixMenu] = useState(false);
  const [moreMenu, setMoreMenu] = useState(false);
  const [phase, setPhase] = useState<SavePhase>("idle");
  const [previewing, setPreviewing] = useState(false);
  const remixButton = useRef<HTMLButtonElement>(null);
  const moreButton = useRef<HTMLButtonElement>(null);
  // The speaker this form just saved: its selection must not reset the form under the "Saved" mark.
  const justSaved = useRef<string | null>(null);
  const highlight = useNameHighlight();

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
  const builtIn = kind === "built-in";
  const cloned = kind === "clone" || kind === "fine-tuned";

  if (installedVoices.length === 0 && cloning === "unavailable") {
    return (
      <div className="speaker-form speaker-form--empty">
        <p className="speaker-form__empty-title">No voices available</p>
        <p className="speaker-form__hint">Download the Standard Text-to-Speech model from Settings › Models to start creating speakers.</p>
      </div>
    );
  }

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

  const toggleRemix = () => {
    if (remix) {
      setRemix(false);
      set({ mixVoice: "" });
    } else {
      setRemixMenu(true);
    }
  };

  const isNew = speaker === null;
  const canSave = isNew ? values.name.trim() !== "" && values.voice !== "" : formChanged(speaker, values);
  const speed = (
    <CommittedSlider label={speedLabel} value={values.speed} min={0.5} max={2} step={0.1} onCommit={(value) => set({ speed: value })} />
  );

  let saveArea: ReactNode = null;
  if (phase === "saved") saveArea = <p className="speaker-form__saved">✓ Saved</p>;
  else if (canSave || phase === "saving")
    saveArea = (
      <Button loading={phase === "saving"} onClick={() => void save()}>
        {isNew ? "Create Speaker" : "Update Speaker"}
      </Button>
    );

  return (
    <div className="speaker-form">
      <div className="speaker-form__row">
        <span className="speaker-form__name-wrap">
          <input
            className={`speaker-form__name${highlight.shown ? " speaker-form__name--shake" : ""}`}
            aria-label="Name"
            placeholder="e.g. Narrator, Alice, Bob"
            value={values.name}
            onFocus={highlight.hide}
            onChange={(event) => set({ name: event.target.value })}
          />
          {highlight.shown && (
            <span className="ui-tooltip__bubble" role="tooltip">
              Start by naming your voice
            </span>
          )}
        </span>
        <input type="color" title="Speaker color" value={values.color} onChange={(event) => set({ color: event.target.value })} />
        {!isNew && (
          <>
            <button ref={moreButton} type="button" title="More options" onClick={() => setMoreMenu(true)}>
              ⋯
            </button>
            <Menu anchor={moreButton} open={moreMenu} onClose={() => setMoreMenu(false)} align="end" items={[{ label: "Delete Speaker", onSelect: () => void remove() }]} />
          </>
        )}
      </div>

      <div className="speaker-form__row">
        <VoiceSelect label={remix ? "Voice A" : "Voice"} value={values.voice} groups={voiceOptionGroups(installedVoices, cloning)} onChange={chooseVoice} />
        {builtIn && (
          <>
            <Tooltip content={remix ? "Disable voice remix" : "Enable voice remix"}>
              <button ref={remixButton} type="button" aria-label={remix ? "Disable voice remix" : "Enable voice remix"} aria-pressed={remix} onClick={toggleRemix}>
                ⇄
              </button>
            </Tooltip>
            <Menu anchor={remixButton} open={remixMenu} onClose={() => setRemixMenu(false)} items={[{ label: "Enable Voice Remix", onSelect: () => setRemix(true) }]} />
          </>
        )}
      </div>
      {builtIn && remix && (
        <>
          <VoiceSelect label="Voice B" value={values.mixVoice} groups={remixOptionGroups(installedVoices)} onChange={(mixVoice) => set({ mixVoice })} />
          <CommittedSlider label={mixLabel} value={values.mixRatio} min={0} max={1} step={0.05} onCommit={(value) => set({ mixRatio: value })} />
        </>
      )}
      {builtIn && speed}
      {!builtIn && !cloned && (
        <>
          <CommittedSlider
            label={(value) => `Exaggeration: ${value.toFixed(2)}`}
            value={values.exaggeration}
            min={0}
            max={1}
            step={0.05}
            onCommit={(value) => set({ exaggeration: value })}
          />
          <CommittedSlider
            label={(value) => `CFG Weight: ${value.toFixed(2)}`}
            value={values.cfgWeight}
            min={0}
            max={1}
            step={0.05}
            onCommit={(value) => set({ cfgWeight: value })}
          />
        </>
      )}

      <fieldset className="speaker-form__effects">
        <legend>Audio Effects</legend>
        {cloned && speed}
        <label className="speaker-form__field">
          <span className="speaker-form__label">Reverb</span>
          <select aria-label="Reverb" value={values.fxReverbPreset} onChange={(event) => set({ fxReverbPreset: event.target.value })}>
            {REVERB_PRESETS.map((preset) => (
              <option key={preset.value} value={preset.value}>
                {preset.label}
              </option>
            ))}
          </select>
        </label>
        {values.fxReverbPreset !== "none" && (
          <CommittedSlider label={(value) => `Reverb Amount: ${value}%`} value={values.fxReverbMix} min={0} max={50} step={1} onCommit={(value) => set({ fxReverbMix: value })} />
        )}
        <CommittedSlider label={presenceLabel} value={values.fxPresenceDb} min={0} max={6} step={0.5} onCommit={(value) => set({ fxPresenceDb: value })} />
        <Switch label="Normalize Volume" checked={values.fxNormalize} onChange={(fxNormalize) => set({ fxNormalize })} />
        <Switch label="Trim Silence" checked={values.fxTrimSilence} onChange={(fxTrimSilence) => set({ fxTrimSilence })} />
      </fieldset>

      {values.voice === CLONE_VOICE && (
        <ReferenceAudioField
          path={values.refAudioPath}
          clipName={values.clipName}
          savedClips={savedClips}
          onChange={(refAudioPath, clipName) => set({ refAudioPath, clipName })}
        />
      )}

      <div className="speaker-form__actions">
        {values.voice !== "" && (
          <Button variant="secondary" disabled={previewing || (values.voice === CLONE_VOICE && values.refAudioPath === "")} onClick={() => void preview()}>
            Test voice
          </Button>
        )}
        {saveArea}
      </div>
    </div>
  );
}
