// Draws a prompt-kit form from its declaration: required fields first, the optional ones
// behind "More detail", every field by its kind, and groups recursively into nested
// objects. Texts are linted where the field declares rules.
import { useState, type ReactNode } from "react";
import type { FormField, FormSection } from "../../../bindings/types";
import { DiagnosticsList } from "./diagnostics_list";
import { useFieldLint } from "./field_lint";
import { enumAsChips, groupRecord, helpShown, storedText, type Payload, type PayloadValue } from "./payload_rules";

export interface StructuredFormProps {
  section: FormSection;
  values: Payload;
  onChange: (values: Payload) => void;
  renderImageSlot?: ((field: FormField) => ReactNode) | undefined;
  hiddenKeys?: readonly string[];
}

interface FieldProps {
  sectionId: string;
  record: string;
  field: FormField;
  value: PayloadValue | undefined;
  onChange: (value: PayloadValue) => void;
  renderImageSlot?: ((field: FormField) => ReactNode) | undefined;
}

const DISTANCE_NOTE = "Used when this character appears small in a wide shot — at that size only a colour block, an accent and one prop survive.";

const asText = (value: PayloadValue | undefined): string => (typeof value === "string" ? value : "");
const asList = (value: PayloadValue | undefined): string[] => (Array.isArray(value) ? value : []);
const asObject = (value: PayloadValue | undefined): Payload => (typeof value === "object" && value !== null && !Array.isArray(value) ? value : {});

function LintedText({ sectionId, field, text, multiline, placeholder, label, onText }: { sectionId: string; field: FormField; text: string; multiline: boolean; placeholder: string; label?: string; onText: (text: string) => void }) {
  const diagnostics = useFieldLint(sectionId, field.key, text, field.lint_rules.length > 0);
  return (
    <>
      {multiline ? (
        <textarea className="sb-form-input" rows={3} value={text} placeholder={placeholder} aria-label={label ?? field.label} onChange={(event) => onText(event.target.value)} />
      ) : (
        <input className="sb-form-input" value={text} placeholder={placeholder} aria-label={label ?? field.label} onChange={(event) => onText(event.target.value)} />
      )}
      <DiagnosticsList diagnostics={diagnostics} text={text} onRemove={onText} />
    </>
  );
}

function FieldBody({ sectionId, record, field, value, onChange, renderImageSlot }: FieldProps) {
  const kind = field.kind;
  switch (kind.kind) {
    case "group":
      return <FieldList sectionId={sectionId} record={groupRecord(field.key)} fields={kind.fields} values={asObject(value)} onChange={onChange} renderImageSlot={renderImageSlot} />;
    case "image":
      return <>{renderImageSlot?.(field) ?? <p className="sb-form-muted">Not generated yet.</p>}</>;
    case "toggle":
      return <input type="checkbox" aria-label={field.label} checked={value === true} onChange={(event) => onChange(event.target.checked)} />;
    case "text_list": {
      const rows = asList(value);
      return (
        <div className="sb-form-list">
          {rows.map((row, index) => (
            <div key={index} className="sb-form-list-row">
              <LintedText sectionId={sectionId} field={field} text={row} multiline={false} placeholder={field.example} label={`${field.label} ${index + 1}`} onText={(text) => onChange(rows.map((other, at) => (at === index ? text : other)))} />
              <button type="button" className="sb-icon-button" title="Remove" aria-label={`Remove row ${index + 1}`} onClick={() => onChange(rows.filter((_, at) => at !== index))}>
                ×
              </button>
            </div>
          ))}
          <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={() => onChange([...rows, ""])}>
            {kind.add_label}
          </button>
        </div>
      );
    }
    case "enum": {
      const chosen = asText(value);
      const help = kind.options.find((option) => option.value === chosen)?.help ?? null;
      return (
        <>
          {enumAsChips(kind.options) ? (
            <div className="sb-form-chips" role="radiogroup" aria-label={field.label}>
              {kind.options.map((option) => (
                <button key={option.value} type="button" role="radio" aria-checked={option.value === chosen} className={option.value === chosen ? "sb-chip sb-chip--on" : "sb-chip"} onClick={() => onChange(option.value)}>
                  {option.label}
                </button>
              ))}
            </div>
          ) : (
            <select className="sb-form-input" aria-label={field.label} value={chosen} onChange={(event) => onChange(storedText(record, field.key, event.target.value))}>
              {field.required ? null : <option value="">—</option>}
              {kind.options.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
          )}
          {help === null || help === "" ? null : <p className="sb-form-help">{help}</p>}
        </>
      );
    }
    case "enum_list": {
      const chosen = asList(value);
      return (
        <div className="sb-form-chips" role="group" aria-label={field.label}>
          {kind.options.map((option) => {
            const on = chosen.includes(option.value);
            return (
              <button key={option.value} type="button" aria-pressed={on} className={on ? "sb-chip sb-chip--on" : "sb-chip"} onClick={() => onChange(on ? chosen.filter((other) => other !== option.value) : [...chosen, option.value])}>
                {option.label}
              </button>
            );
          })}
        </div>
      );
    }
    case "text_area":
    case "text":
      return <LintedText sectionId={sectionId} field={field} text={asText(value)} multiline={kind.kind === "text_area"} placeholder={field.example} onText={(text) => onChange(storedText(record, field.key, text))} />;
  }
}

function FieldView(props: FieldProps) {
  const { field } = props;
  const label = field.required ? `${field.label} *` : field.label;
  const help = helpShown(field) ? <p className="sb-form-help">{field.help}</p> : null;
  const note = field.key === "distance_signature" && !field.required ? <p className="sb-form-note">{DISTANCE_NOTE}</p> : null;
  if (field.kind.kind === "group")
    return (
      <fieldset className="sb-form-group">
        <legend>{label}</legend>
        {help}
        <FieldBody {...props} />
        {note}
      </fieldset>
    );
  return (
    <div className="sb-form-field">
      <span className="sb-form-label">{label}</span>
      {help}
      <FieldBody {...props} />
      {note}
    </div>
  );
}

function FieldList({ sectionId, record, fields, values, onChange, renderImageSlot }: { sectionId: string; record: string; fields: readonly FormField[]; values: Payload; onChange: (values: Payload) => void; renderImageSlot?: ((field: FormField) => ReactNode) | undefined }) {
  return (
    <>
      {fields.map((field) => (
        <FieldView key={field.key} sectionId={sectionId} record={record} field={field} value={values[field.key]} onChange={(value) => onChange({ ...values, [field.key]: value })} renderImageSlot={renderImageSlot} />
      ))}
    </>
  );
}

export function StructuredForm({ section, values, onChange, renderImageSlot, hiddenKeys = [] }: StructuredFormProps) {
  const [more, setMore] = useState(false);
  const shown = section.fields.filter((field) => !hiddenKeys.includes(field.key));
  const required = shown.filter((field) => field.required);
  const optional = shown.filter((field) => !field.required);
  const list = (fields: readonly FormField[]) => <FieldList sectionId={section.id} record={section.id} fields={fields} values={values} onChange={onChange} renderImageSlot={renderImageSlot} />;
  return (
    <div className="sb-form">
      {section.blurb === "" ? null : <p className="sb-form-blurb">{section.blurb}</p>}
      {list(required)}
      {optional.length === 0 ? null : (
        <>
          <button type="button" className="sb-form-more" aria-expanded={more} onClick={() => setMore(!more)}>
            More detail
          </button>
          {more ? list(optional) : null}
        </>
      )}
    </div>
  );
}
