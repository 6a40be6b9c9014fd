// The format step of the audio export: the three formats as radio choices.
import { AUDIO_FORMATS, type AudioFormatId } from "./audio_export_rules";

export function AudioFormatStep({ format, onChoose }: { format: AudioFormatId; onChoose: (format: AudioFormatId) => void }) {
  return (
    <>
      <p className="export-dialog__note">Choose an export format.</p>
      <div className="export-formats" role="radiogroup">
        {AUDIO_FORMATS.map((entry) => (
          <label key={entry.id} className={`export-formats__choice${entry.id === format ? " export-formats__choice--chosen" : ""}`}>
            <input type="radio" name="export-audio-format" value={entry.id} checked={entry.id === format} onChange={() => onChoose(entry.id)} />
            <span className="export-formats__label">{entry.label}</span>
            <span className="export-dialog__note">{entry.description}</span>
          </label>
        ))}
      </div>
    </>
  );
}
