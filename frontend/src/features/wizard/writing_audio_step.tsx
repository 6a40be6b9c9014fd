// The wizard's third step: the writing style and narration.
import { Button } from "../../ui/button";
import { Switch } from "../../ui/switch";
import type { PreviewPhase } from "./use_voice_preview";
import type { ProjectWizardModel } from "./use_project_wizard";
import { WRITING_STYLES } from "../chat/writing_styles";

const PREVIEW_LABELS: Record<PreviewPhase, string> = { idle: "Preview Voice", loading: "Loading...", playing: "Playing..." };

export function WritingAudioStep({ wizard }: { wizard: ProjectWizardModel }) {
  const { state, ai, voice } = wizard;
  return (
    <div className="wizard-step">
      <h3 className="wizard-step__title">Writing &amp; Audio</h3>
      <p className="wizard-step__sub">Configure your writing style and audio narration</p>
      <h4 className="wizard-step__section">Writing Style</h4>
      <div className="wizard-styles">
        {WRITING_STYLES.map((style) => (
          <button
            key={style.id}
            type="button"
            className={`wizard-option${state.aiPreferences.style === style.id ? " wizard-option--chosen" : ""}`}
            aria-pressed={state.aiPreferences.style === style.id}
            onClick={() => ai({ style: style.id })}
          >
            <span className="wizard-option__name">{style.name}</span>
            <span className="wizard-option__text">{style.description}</span>
          </button>
        ))}
      </div>
      <h4 className="wizard-step__section">Audio Narration</h4>
      <div className="wizard-option wizard-option--row">
        <span>
          <span className="wizard-option__name">Text-to-Speech</span>
          <span className="wizard-option__text">Listen to your writing with AI voice narration</span>
        </span>
        <Switch name="Text-to-Speech" checked={state.aiPreferences.enableTTS} onChange={(enableTTS) => ai({ enableTTS })} />
      </div>
      {state.aiPreferences.enableTTS && (
        <div className="wizard-option wizard-option--row">
          <span>
            <span className="wizard-option__name">Morpheus Voice</span>
            <span className="wizard-option__text">Default narration voice</span>
          </span>
          <Button variant="secondary" size="sm" disabled={voice.phase !== "idle"} onClick={voice.preview}>
            {PREVIEW_LABELS[voice.phase]}
          </Button>
        </div>
      )}
      <p className="wizard-note">You can change these settings anytime in project settings</p>
    </div>
  );
}
