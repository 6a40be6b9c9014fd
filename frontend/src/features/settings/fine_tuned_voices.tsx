// The fine-tuned voices of the voice-cloning engine: one button per catalogue voice and
// the chosen voice's details.
import { useState } from "react";
import { FINE_TUNED_CATALOGUE, fineTunedVoiceId, type FineTunedCatalogueVoice } from "../audio/voice_catalogue";
import { FINE_TUNED_NEEDS_MLX, type FineTunedVoice } from "../engines/local_tts_service";

function sizeText(voice: FineTunedCatalogueVoice): string {
  return `${((voice.modelBytes + voice.conditioningBytes) / 1e9).toFixed(1)} GB`;
}

function FineTunedVoicePanel({ voice, installed, variant }: { voice: FineTunedCatalogueVoice; installed: boolean; variant: "codec" | "codec_mlx" }) {
  let state = "Not installed";
  if (installed) state = "Installed";
  else if (variant === "codec") state = FINE_TUNED_NEEDS_MLX;
  return (
    <div className="fine-tuned__panel" aria-label={voice.label}>
      <span className="fine-tuned__name">{voice.label}</span>
      <span className="fine-tuned__size">{sizeText(voice)}</span>
      <span className="fine-tuned__state">{state}</span>
    </div>
  );
}

export function FineTunedVoices({ listed, variant }: { listed: readonly FineTunedVoice[]; variant: "codec" | "codec_mlx" }) {
  const [chosen, setChosen] = useState(FINE_TUNED_CATALOGUE[0]?.name ?? "");
  const voice = FINE_TUNED_CATALOGUE.find((entry) => entry.name === chosen);
  if (voice === undefined) return null;
  const isInstalled = (entry: FineTunedCatalogueVoice) => listed.some((item) => item.id === fineTunedVoiceId(entry.name));
  return (
    <div className="fine-tuned">
      <h3 className="voice-demos__title">Fine-Tuned Voices</h3>
      <div className="voice-demos__chips">
        {FINE_TUNED_CATALOGUE.map((entry) => (
          <button
            key={entry.name}
            type="button"
            className={`voice-demos__chip${entry.name === chosen ? " voice-demos__chip--chosen" : ""}`}
            aria-pressed={entry.name === chosen}
            onClick={() => setChosen(entry.name)}
          >
            {isInstalled(entry) && <span aria-label="Installed">✓ </span>}
            {entry.label}
          </button>
        ))}
      </div>
      <FineTunedVoicePanel voice={voice} installed={isInstalled(voice)} variant={variant} />
    </div>
  );
}
