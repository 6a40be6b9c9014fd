// The form of an asset template: archetype chips, collapsible sections of chips,
// swatches and free fields, the additional details, and the live prompt preview.
import { useEffect, useRef, useState } from "react";
import { templateFor, type TemplateField } from "./asset_templates";
import { archetypeSelected, composePrompt, previewText, type TemplateValues } from "./compose_prompt";
import { PromptPreview } from "./prompt_preview";
import "./storyboard.css";

export const COMMIT_DELAY_MS = 150;

/** A text field that keeps its own draft and commits it a moment after the last keystroke. */
function DraftText({ value, onCommit, multiline, rows, placeholder, disabled, label }: { value: string; onCommit: (text: string) => void; multiline: boolean; rows: number; placeholder: string; disabled: boolean; label: string }) {
  const [draft, setDraft] = useState(value);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const commit = useRef(onCommit);
  commit.current = onCommit;
  useEffect(() => {
    if (timer.current === null) setDraft(value);
  }, [value]);
  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);
  const change = (text: string) => {
    if (disabled) return;
    setDraft(text);
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      commit.current(text);
    }, COMMIT_DELAY_MS);
  };
  return multiline ? (
    <textarea className="ui-control sb-template-input" aria-label={label} rows={rows} placeholder={placeholder} value={draft} disabled={disabled} onChange={(event) => change(event.target.value)} />
  ) : (
    <input className="ui-control sb-template-input" aria-label={label} placeholder={placeholder} value={draft} disabled={disabled} onChange={(event) => change(event.target.value)} />
  );
}

export interface TemplateFormProps {
  kind: string;
  fields: TemplateValues;
  additionalDetails: string;
  onFieldsChange: (fields: Record<string, string>) => void;
  onAdditionalDetailsChange: (text: string) => void;
  promptPrefix?: string;
  disabled?: boolean;
}

export function TemplateForm({ kind, fields, additionalDetails, onFieldsChange, onAdditionalDetailsChange, promptPrefix, disabled = false }: TemplateFormProps) {
  const template = templateFor(kind);
  const [openSections, setOpenSections] = useState<ReadonlySet<string>>(() => new Set(template?.schema[0] === undefined ? [] : [template.schema[0].key]));
  if (template === null) return null;

  const setField = (key: string, text: string) => {
    if (disabled) return;
    const next: Record<string, string> = {};
    for (const [name, own] of Object.entries(fields)) if (own !== undefined) next[name] = own;
    next[key] = text;
    onFieldsChange(next);
  };
  const toggle = (key: string) => {
    const next = new Set(openSections);
    if (!next.delete(key)) next.add(key);
    setOpenSections(next);
  };

  const control = (field: TemplateField) => {
    const current = fields[field.key] ?? "";
    if (field.type === "chip") {
      return (
        <div className="sb-chips" role="group" aria-label={field.label}>
          {field.options.map((option) => (
            <button key={option.label} type="button" className="sb-choice" aria-pressed={current === option.label} title={option.prompt !== option.label ? option.prompt : undefined} disabled={disabled} onClick={() => setField(field.key, option.label)}>
              {option.label}
            </button>
          ))}
        </div>
      );
    }
    if (field.type === "swatch") {
      return (
        <div className="sb-chips" role="group" aria-label={field.label}>
          {field.swatches.map((swatch) => (
            <button key={swatch.value} type="button" className="sb-choice" aria-pressed={current === swatch.value} disabled={disabled} onClick={() => setField(field.key, swatch.value)}>
              <span className="sb-swatch-dot" style={{ background: swatch.hex }} aria-hidden="true" />
              {swatch.label}
            </button>
          ))}
        </div>
      );
    }
    return <DraftText value={current} label={field.label} multiline={field.multiline} rows={field.rows ?? 2} placeholder={field.placeholder} disabled={disabled} onCommit={(text) => setField(field.key, text)} />;
  };

  return (
    <div className={`sb-template${disabled ? " sb-template--disabled" : ""}`} aria-disabled={disabled || undefined}>
      <div className="sb-template-field">
        <span className="sb-template-label">Archetype</span>
        <div className="sb-chips" role="group" aria-label="Archetype">
          {template.archetypes.map((archetype) => (
            <button key={archetype.key} type="button" className="sb-choice" aria-pressed={archetypeSelected(archetype, fields)} disabled={disabled} onClick={() => !disabled && onFieldsChange({ ...archetype.defaults })}>
              {archetype.label}
            </button>
          ))}
        </div>
      </div>
      {template.schema.map((section) => {
        const open = openSections.has(section.key);
        return (
          <section key={section.key} className="sb-template-section">
            <button type="button" className="sb-template-section-header" aria-expanded={open} onClick={() => toggle(section.key)}>
              {section.label}
            </button>
            {open &&
              section.fields.map((field) => (
                <div key={field.key} className="sb-template-field">
                  <span className="sb-template-label">{field.label}</span>
                  {control(field)}
                </div>
              ))}
          </section>
        );
      })}
      <div className="sb-template-field">
        <span className="sb-template-label">Additional details</span>
        <DraftText value={additionalDetails} label="Additional details" multiline rows={3} placeholder={template.additionalDetailsPlaceholder} disabled={disabled} onCommit={onAdditionalDetailsChange} />
      </div>
      <PromptPreview prompt={previewText(promptPrefix, composePrompt(kind, fields, additionalDetails))} />
    </div>
  );
}
