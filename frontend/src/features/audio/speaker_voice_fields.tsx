// The speaker form's voice: the picker with the remix toggle of a built-in voice, the second
// voice and mix of a remix, and the sliders the chosen kind of voice takes.
import { useRef, useState } from "react";
import { Menu } from "../../ui/menu";
import { Tooltip } from "../../ui/tooltip";
import { CommittedSlider } from "./committed_slider";
import { mixLabel, remixOptionGroups, voiceOptionGroups, type CloningAccess } from "./speaker_form_rules";
import type { SpeakerFormModel } from "./use_speaker_form";
import { SpeedSlider } from "./speed_slider";
import { VoiceSelect } from "./voice_select";

export function SpeakerVoiceFields({ form, installedVoices, cloning }: { form: SpeakerFormModel; installedVoices: readonly string[]; cloning: CloningAccess }) {
  const { values, set, remix, builtIn, cloned } = form;
  const [remixMenu, setRemixMenu] = useState(false);
  const remixButton = useRef<HTMLButtonElement>(null);
  const toggleRemix = () => {
    if (remix) form.disableRemix();
    else setRemixMenu(true);
  };
  return (
    <>
      <div className="speaker-form__row">
        <VoiceSelect label={remix ? "Voice A" : "Voice"} value={values.voice} groups={voiceOptionGroups(installedVoices, cloning)} onChange={form.chooseVoice} />
        {builtIn && (
          <>
            <Tooltip content={remix ? "Disable voice remix" : "Enable voice remix"}>
              <button ref={remixButton} type="button" aria-label={remix ? "Disable voice remix" : "Enable voice remix"} aria-pressed={remix} onClick={toggleRemix}>
                ⇄
              </button>
            </Tooltip>
            <Menu anchor={remixButton} open={remixMenu} onClose={() => setRemixMenu(false)} items={[{ label: "Enable Voice Remix", onSelect: form.enableRemix }]} />
          </>
        )}
      </div>
      {builtIn && remix && (
        <>
          <VoiceSelect label="Voice B" value={values.mixVoice} groups={remixOptionGroups(installedVoices)} onChange={(mixVoice) => set({ mixVoice })} />
          <CommittedSlider label={mixLabel} value={values.mixRatio} min={0} max={1} step={0.05} onCommit={(value) => set({ mixRatio: value })} />
        </>
      )}
      {builtIn && <SpeedSlider form={form} />}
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
    </>
  );
}
