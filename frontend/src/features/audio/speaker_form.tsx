// The form of one speaker (or a new one): name and colour, voice and remix, the voice
// settings and effects, the reference clip of a cloned voice, a preview and the save.
import { Button } from "../../ui/button";
import { AudioEffectsFields } from "./audio_effects_fields";
import { ReferenceAudioField } from "./reference_audio_field";
import { CLONE_VOICE } from "./speaker_form_rules";
import { SpeakerNameRow } from "./speaker_name_row";
import { SpeakerVoiceFields } from "./speaker_voice_fields";
import { useNameHighlight } from "./use_name_highlight";
import { useSpeakerForm, type SpeakerFormModel, type SpeakerFormProps } from "./use_speaker_form";

export function SpeakerForm(props: SpeakerFormProps) {
  const { installedVoices, cloning } = props;
  const form = useSpeakerForm(props);
  const highlight = useNameHighlight();
  const { values, set } = form;

  if (installedVoices.length === 0 && cloning === "unavailable") {
    return (
      <div className="speaker-form speaker-form--empty">
        <p className="speaker-form__empty-title">No voices available</p>
        <p className="speaker-form__hint">Download the Standard Text-to-Speech model from Settings › Models to start creating speakers.</p>
      </div>
    );
  }

  return (
    <div className="speaker-form">
      <SpeakerNameRow form={form} highlight={highlight} />

      <SpeakerVoiceFields form={form} installedVoices={installedVoices} cloning={cloning} />

      <AudioEffectsFields form={form} />

      {values.voice === CLONE_VOICE && (
        <ReferenceAudioField
          path={values.refAudioPath}
          clipName={values.clipName}
          savedClips={props.savedClips}
          onChange={(refAudioPath, clipName) => set({ refAudioPath, clipName })}
        />
      )}

      <div className="speaker-form__actions">
        {values.voice !== "" && (
          <Button variant="secondary" disabled={form.previewing || (values.voice === CLONE_VOICE && values.refAudioPath === "")} onClick={() => void form.preview()}>
            Test voice
          </Button>
        )}
        <SaveArea form={form} />
      </div>
    </div>
  );
}

/** "✓ Saved" for a moment after a save, else the save button while there is something to save. */
function SaveArea({ form }: { form: SpeakerFormModel }) {
  if (form.phase === "saved") return <p className="speaker-form__saved">✓ Saved</p>;
  if (!form.canSave && form.phase !== "saving") return null;
  return (
    <Button loading={form.phase === "saving"} onClick={() => void form.save()}>
      {form.isNew ? "Create Speaker" : "Update Speaker"}
    </Button>
  );
}
