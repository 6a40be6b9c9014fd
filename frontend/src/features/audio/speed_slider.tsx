// The speaker's speaking speed; a built-in voice shows it with the voice, a cloned one among the effects.
import { CommittedSlider } from "./committed_slider";
import { speedLabel } from "./speaker_form_rules";
import type { SpeakerFormModel } from "./use_speaker_form";

export function SpeedSlider({ form }: { form: SpeakerFormModel }) {
  return <CommittedSlider label={speedLabel} value={form.values.speed} min={0.5} max={2} step={0.1} onCommit={(value) => form.set({ speed: value })} />;
}
