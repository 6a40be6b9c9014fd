// The reference clip of a cloned voice: a saved clip, or a WAV file checked before it is taken.
import { useState } from "react";
import { validateRefAudio } from "../../bindings/commands";
import type { RefAudioInfo } from "../../bindings/types";
import { openDialog } from "../../ipc/facilities";
import { Button } from "../../ui/button";
import { failureMessage } from "../shell/error_sentences";
import { clipNameOf } from "./speaker_form_rules";

export interface ReferenceAudioFieldProps {
  path: string;
  clipName: string;
  savedClips: RefAudioInfo[];
  onChange: (path: string, clipName: string) => void;
}

export function ReferenceAudioField({ path, clipName, savedClips, onChange }: ReferenceAudioFieldProps) {
  const [validating, setValidating] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const choose = async () => {
    setError(null);
    const picked = await openDialog({ title: "Select reference audio (WAV)", filters: [{ name: "Audio", extensions: ["wav"] }] }).catch((reason: unknown) => {
      console.error("[speaker-form] file dialog failed:", reason);
      return null;
    });
    if (typeof picked !== "string") return;
    setValidating(true);
    const result = await validateRefAudio(picked);
    setValidating(false);
    if (result.status === "error") setError(failureMessage(result));
    else onChange(picked, clipNameOf(picked));
  };

  const sorted = [...savedClips].sort((a, b) => a.displayName.localeCompare(b.displayName));
  return (
    <div className="speaker-form__reference">
      <span className="speaker-form__label">Reference Audio</span>
      <p className="speaker-form__hint">Upload a short WAV clip of the voice you want to clone.</p>
      {path !== "" ? (
        <div className="speaker-form__clip">
          <input aria-label="Voice name" placeholder="Voice name" value={clipName} onChange={(event) => onChange(path, event.target.value)} />
          <span>.wav</span>
          <button type="button" title="Remove" onClick={() => onChange("", "")}>
            ×
          </button>
        </div>
      ) : (
        <>
          {sorted.length > 0 && (
            <select
              aria-label="Saved voices"
              value=""
              onChange={(event) => {
                const clip = sorted.find((entry) => entry.filename === event.target.value);
                if (clip !== undefined) onChange(clip.filename, clip.displayName);
              }}
            >
              <option value="">Select saved voice...</option>
              {sorted.map((clip) => (
                <option key={clip.filename} value={clip.filename}>
                  {clip.displayName}
                </option>
              ))}
            </select>
          )}
          <Button variant="secondary" size="sm" disabled={validating} onClick={() => void choose()}>
            {validating ? "Validating..." : "Choose WAV file"}
          </Button>
          {error !== null && (
            <p className="speaker-form__error" role="alert">
              {error}
            </p>
          )}
        </>
      )}
      <p className="speaker-form__hint">WAV format · 5–15 seconds · max 50 MB</p>
    </div>
  );
}
