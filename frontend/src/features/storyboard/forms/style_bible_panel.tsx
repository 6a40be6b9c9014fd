// The style bible inside the cover's definition: the project's look, edited on the one
// picture meant to set the tone, with its own save and a way to the full screen.
import { Link } from "react-router-dom";
import type { StyleBible } from "../../../bindings/types";
import { storyboardBase } from "../navigator_entries";
import { StyleBibleForm } from "./style_bible_form";
import { useFormSection } from "./use_form_section";

export interface StyleBiblePanelProps {
  projectId: string;
  style: StyleBible;
  loaded: boolean;
  dirty: boolean;
  saving: boolean;
  setStyle: (style: StyleBible) => void;
  save: () => Promise<boolean>;
}

export function StyleBiblePanel({ projectId, style, loaded, dirty, saving, setStyle, save }: StyleBiblePanelProps) {
  const section = useFormSection("StyleBible");
  if (section === null || !loaded) return <p className="sb-form-muted">Loading the style bible…</p>;
  return (
    <section className="sb-bible-panel">
      <header className="sb-bible-header">
        <h3>Style bible</h3>
        {dirty || saving ? (
          <button type="button" className="ui-button ui-button--primary ui-button--sm" disabled={saving} onClick={() => void save()}>
            {saving ? "Saving…" : "Save style bible"}
          </button>
        ) : (
          <span className="sb-form-muted">All changes saved</span>
        )}
      </header>
      <p className="sb-form-help">The project's look, not this image's. Every sheet and shot is judged against it — tune it here, on the one picture that is meant to set the tone.</p>
      <StyleBibleForm section={section} style={style} onChange={setStyle} />
      <Link to={`${storyboardBase(projectId)}/style`}>Open style bible screen →</Link>
    </section>
  );
}
