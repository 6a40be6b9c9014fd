// The speaker form's Audio Effects: reverb and its amount, presence, normalising and trimming.
import { Switch } from "../../ui/switch";
import { CommittedSlider } from "./committed_slider";
import { presenceLabel, REVERB_PRESETS } from "./speaker_form_rules";
import { SpeedSlider } from "./speed_slider";
import type { SpeakerFormModel } from "./use_speaker_form";

export function AudioEffectsFields({ form }: { form: SpeakerFormModel }) {
  const { values, set } = form;
  return (
    <fieldset className="speaker-form__effects">
      <legend>Audio Effects</legend>
      {form.cloned && <SpeedSlider form={form} />}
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
  );
}
