// A character's or location's structured form inside the asset workspace, with the
// button that compiles its sheet prompt and what came of the last compile.
import { Link } from "react-router-dom";
import type { PkPreview } from "../../../bindings/types";
import { Spinner } from "../../../ui/spinner";
import { storyboardBase } from "../navigator_entries";
import type { Payload } from "./payload_rules";
import { StructuredForm } from "./structured_form";
import { useFormSection } from "./use_form_section";

/** Image slots are filled by renders, not typed, so the asset form leaves them out. */
const HIDDEN_KEYS = ["ref_image", "plate_image"];

export type PreviewOutcome = { kind: "prompt"; prompt: string } | { kind: "missingStyleBible" } | { kind: "lintBlocked" } | { kind: "incomplete" };

/** What a compile answered, as the form shows it; null before the first preview. */
export function previewOutcome(preview: PkPreview | null): PreviewOutcome | null {
  if (preview === null) return null;
  if (preview.compiled !== null) return { kind: "prompt", prompt: preview.compiled.prompt };
  if (preview.problem?.type === "missingStyleBible") return { kind: "missingStyleBible" };
  if (preview.problem?.type === "lintBlocked") return { kind: "lintBlocked" };
  return { kind: "incomplete" };
}

export interface StructuredAssetFormProps {
  projectId: string;
  sectionId: "Character" | "Location";
  values: Payload;
  loaded: boolean;
  onChange: (values: Payload) => void;
  previewing: boolean;
  preview: PkPreview | null;
  onPreview: () => void;
}

export function StructuredAssetForm({ projectId, sectionId, values, loaded, onChange, previewing, preview, onPreview }: StructuredAssetFormProps) {
  const section = useFormSection(sectionId);
  if (section === null || !loaded) return <p className="sb-form-muted">Loading the form…</p>;
  const outcome = previewOutcome(preview);
  return (
    <div className="sb-structured">
      <StructuredForm section={section} values={values} onChange={onChange} hiddenKeys={HIDDEN_KEYS} />
      <button type="button" className="ui-button ui-button--secondary ui-button--sm" disabled={previewing} onClick={onPreview}>
        {previewing ? <Spinner size="sm" /> : null} Preview prompt
      </button>
      {outcome === null ? null : outcome.kind === "prompt" ? (
        <pre className="sb-structured-prompt">{outcome.prompt}</pre>
      ) : outcome.kind === "missingStyleBible" ? (
        <p className="sb-form-problem">
          This project has no style bible yet — every compiled sheet opens with its medium, palette and light. <Link to={`${storyboardBase(projectId)}/style`}>Set the style bible →</Link>
        </p>
      ) : outcome.kind === "lintBlocked" ? (
        <p className="sb-form-problem">One of the fields above uses wording the compiler refuses — the message is under that field.</p>
      ) : (
        <p className="sb-form-problem">Not enough filled in yet — the required fields above have to be answered first.</p>
      )}
    </div>
  );
}
