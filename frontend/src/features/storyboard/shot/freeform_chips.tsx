// The freeform composer's chips beside the bindings: framing prefixes, the built-in style and the
// style notes.
import { BUILT_IN_STYLES } from "../assets/built_in_styles";
import { PopupChip, PopupSection } from "../generation/popup_chip";
import { ChipIcon } from "./chip_icons";
import { CAMERA_HEIGHTS, FRAMINGS, SCALE_HINTS, SUBJECT_SCALES } from "./freeform_vocabulary";
import { framingSummary } from "./shot_send";
import type { ShotWorkspaceModel } from "./use_shot_workspace";

export function FramingChip({ workspace }: { workspace: ShotWorkspaceModel }) {
  const { editor, edits } = workspace;
  const summary = framingSummary(edits);
  return (
    <PopupChip icon={<ChipIcon name="framing" />} label={summary.length === 0 ? "Framing" : `Framing: ${summary.join(" · ")}`} title="Optional camera-distance, camera-height and subject-scale prefixes. Off by default." dot={summary.length > 0}>
      <PopupSection heading="Framing">
        <OptionRow choices={FRAMINGS} current={edits.framing} onPick={(framing) => editor.edit({ framing })} />
      </PopupSection>
      <PopupSection heading="Camera height">
        <OptionRow choices={CAMERA_HEIGHTS} current={edits.cameraHeight} onPick={(cameraHeight) => editor.edit({ cameraHeight })} />
      </PopupSection>
      <PopupSection heading="Scale">
        <OptionRow choices={SUBJECT_SCALES} current={edits.subjectScale} onPick={(subjectScale) => editor.edit({ subjectScale })} />
        <p className="gen-hint">{SCALE_HINTS[edits.subjectScale]}</p>
      </PopupSection>
    </PopupChip>
  );
}

export function StyleChip({ workspace }: { workspace: ShotWorkspaceModel }) {
  const { editor, edits, styleName } = workspace;
  return (
    <PopupChip icon={<ChipIcon name="style" />} label={styleName ?? "Style"} title="Adds this style's medium, light and palette language around your prompt." dot={styleName !== null}>
      <button type="button" className="gen-option" title="No style boilerplate — the prompt is sent as written." onClick={() => editor.edit({ styleId: "" })}>
        None
      </button>
      {BUILT_IN_STYLES.map((candidate) => (
        <button key={candidate.id} type="button" className={`gen-option${candidate.id === edits.styleId ? " gen-option--on" : ""}`} title={candidate.description} onClick={() => editor.edit({ styleId: candidate.id })}>
          {candidate.name}
        </button>
      ))}
    </PopupChip>
  );
}

export function NotesChip({ workspace }: { workspace: ShotWorkspaceModel }) {
  const { editor, edits } = workspace;
  return (
    <PopupChip icon={<ChipIcon name="notes" />} label="Notes" title="Style cues, lighting, camera details." dot={edits.promptText.trim() !== ""}>
      <label className="shot-field">
        <span>Style notes</span>
        <textarea rows={3} placeholder="dramatic lighting, cinematic, soft shadows…" value={edits.promptText} onChange={(event) => editor.edit({ promptText: event.target.value })} />
      </label>
      <p className="gen-hint">Appended to the prompt at generation time.</p>
    </PopupChip>
  );
}

function OptionRow<T extends string>({ choices, current, onPick }: { choices: ReadonlyArray<{ value: T; label: string }>; current: T; onPick: (value: T) => void }) {
  return (
    <div className="gen-chip-row">
      {choices.map((choice) => (
        <button key={choice.value} type="button" className={`gen-option${choice.value === current ? " gen-option--on" : ""}`} aria-pressed={choice.value === current} onClick={() => onPick(choice.value)}>
          {choice.label}
        </button>
      ))}
    </div>
  );
}
