// The project's style bible on a screen of its own, with the presets and built-in styles
// to start from while the project has none.
import type { SurfaceViewProps } from "../surface_routes";
import { StyleBibleForm } from "./style_bible_form";
import { useFormSection } from "./use_form_section";
import { useStyleBible } from "./use_style_bible";
import "../assets/assets.css";

export function StyleBibleScreen({ projectId, back }: SurfaceViewProps) {
  const bible = useStyleBible(projectId);
  const section = useFormSection("StyleBible");
  const offerStarts = bible.loaded && !bible.existed && (bible.presets.length > 0 || bible.seedCandidates.length > 0);
  return (
    <div className="sb-bible">
      <header className="sb-bible-header">
        <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={back}>
          ← Shots
        </button>
        {bible.dirty || bible.saving ? (
          <button type="button" className="ui-button ui-button--primary ui-button--sm" disabled={bible.saving} onClick={() => void bible.save()}>
            {bible.saving ? "Saving…" : "Save style bible"}
          </button>
        ) : (
          <span className="sb-form-muted">All changes saved</span>
        )}
      </header>
      <p className="sb-bible-eyebrow">Storyboard</p>
      <h1>Style bible</h1>
      {offerStarts ? (
        <div className="sb-bible-starts">
          <p>Start from one of these, then edit anything. Nothing here is locked in.</p>
          {bible.presets.map((preset) => (
            <button key={preset.id} type="button" className="sb-chip" onClick={() => bible.applyPreset(preset.id)}>
              {preset.label}
            </button>
          ))}
          {bible.seedCandidates.map((seed) => (
            <button key={seed.id} type="button" className="sb-chip sb-chip--dashed" title={seed.description} onClick={() => bible.applyCatalogSeed(seed.id)}>
              Start from “{seed.name}”
            </button>
          ))}
        </div>
      ) : null}
      {section === null || !bible.loaded ? <p className="sb-form-muted">Loading…</p> : <StyleBibleForm section={section} style={bible.style} onChange={bible.setStyle} />}
    </div>
  );
}
