// The settings fields as one table, drawn read-only or as editors, shared by the
// settings dialog and the settings screen (each shows the rows it names).
import { useEffect, useState, type ReactNode } from "react";
import { Select, TextArea, TextInput } from "../../ui/field";
import { Switch } from "../../ui/switch";
import { pageWidthChoiceLabel, pageWidthOf, PAGE_WIDTHS } from "../document_views/page_widths";
import { PROJECT_TYPES } from "./project_types";
import { capitalisedOrDash, parseWordCount, UNREADABLE_WORD_COUNT, type SettingsDraft } from "./settings_input";

export const WRITING_STYLES = [
  { id: "formal", label: "Formal" },
  { id: "casual", label: "Casual" },
  { id: "creative", label: "Creative" },
  { id: "technical", label: "Technical" },
];

type TextKey = "description" | "genre" | "ai_model";
type ChoiceKey = "project_type" | "ai_style" | "editor_page_width";
type SwitchKey = "enable_auto_suggestions" | "enable_tts" | "enable_image_gen";

export type FieldId = TextKey | ChoiceKey | SwitchKey | "target_word_count" | "template";

interface FieldRow {
  id: FieldId;
  label: string;
  /** The line under a switch's label. */
  hint?: string;
}

export const DETAIL_FIELDS: FieldRow[] = [
  { id: "project_type", label: "Project Type" },
  { id: "description", label: "Description" },
  { id: "genre", label: "Genre" },
  { id: "target_word_count", label: "Target Word Count" },
  { id: "template", label: "Template" },
  { id: "editor_page_width", label: "Editor Page Width" },
];

export const ASSISTANT_FIELDS: FieldRow[] = [
  { id: "ai_model", label: "AI Model" },
  { id: "ai_style", label: "Writing Style" },
  { id: "enable_auto_suggestions", label: "Auto-Suggestions", hint: "Enable automatic AI writing suggestions" },
  { id: "enable_tts", label: "Text-to-Speech", hint: "Enable audio narration of your content" },
  { id: "enable_image_gen", label: "Image Generation", hint: "Enable AI-powered image creation" },
];

const SWITCH_DEFAULTS: Record<SwitchKey, boolean> = { enable_auto_suggestions: true, enable_tts: false, enable_image_gen: false };

function isSwitch(id: FieldId): id is SwitchKey {
  return id === "enable_auto_suggestions" || id === "enable_tts" || id === "enable_image_gen";
}

function readOnly(id: FieldId, draft: SettingsDraft): ReactNode {
  if (isSwitch(id)) {
    const on = draft[id] ?? SWITCH_DEFAULTS[id];
    return <span className={`project-pill${on ? " project-pill--on" : ""}`}>{on ? "Enabled" : "Disabled"}</span>;
  }
  switch (id) {
    case "target_word_count":
      return draft.target_word_count === undefined || draft.target_word_count === null ? "—" : draft.target_word_count.toLocaleString();
    case "editor_page_width": {
      const width = pageWidthOf(draft.editor_page_width);
      return (
        <>
          {width.label} {width.width !== null && <span className="project-muted">({width.width}px)</span>}
        </>
      );
    }
    case "ai_model":
      return draft.ai_model ? <code>{draft.ai_model}</code> : "—";
    case "description":
    case "genre":
      return draft[id] ? draft[id] : "—";
    default:
      return capitalisedOrDash(draft[id]);
  }
}

const shownCount = (count: number | null | undefined) => (count === undefined || count === null ? "" : count.toLocaleString());

/**
 * The typed text stays as typed: a count that cannot be read keeps the draft's count, says
 * why under the field and is reported, so that the view refuses to save it.
 */
function WordCountEditor({ label, draft, change, onProblem }: { label: string; draft: SettingsDraft; change: (next: SettingsDraft) => void; onProblem: (problem: string | null) => void }) {
  const count = draft.target_word_count;
  const [typed, setTyped] = useState(() => shownCount(count));
  const unreadable = parseWordCount(typed) === undefined;
  // A count set from elsewhere (an agent's change) replaces the text unless it is what the text reads.
  useEffect(() => {
    setTyped((text) => (parseWordCount(text) === (count ?? null) ? text : shownCount(count)));
  }, [count]);
  useEffect(() => {
    onProblem(unreadable ? UNREADABLE_WORD_COUNT : null);
  }, [unreadable, onProblem]);
  useEffect(() => () => onProblem(null), [onProblem]);
  return (
    <TextInput
      aria-label={label}
      inputMode="numeric"
      value={typed}
      placeholder="e.g., 80000"
      {...(unreadable ? { error: UNREADABLE_WORD_COUNT } : {})}
      onChange={(event) => {
        setTyped(event.target.value);
        const read = parseWordCount(event.target.value);
        if (read !== undefined) change({ ...draft, target_word_count: read });
      }}
    />
  );
}

function editor(id: FieldId, label: string, draft: SettingsDraft, change: (next: SettingsDraft) => void, onProblem: (problem: string | null) => void): ReactNode {
  if (isSwitch(id)) return <Switch checked={draft[id] ?? SWITCH_DEFAULTS[id]} onChange={(checked) => change({ ...draft, [id]: checked })} label={label} />;
  switch (id) {
    case "project_type":
    case "ai_style": {
      const choices = id === "project_type" ? PROJECT_TYPES : WRITING_STYLES;
      return (
        <Select aria-label={label} value={draft[id] ?? ""} onChange={(event) => change({ ...draft, [id]: event.target.value === "" ? null : event.target.value })}>
          <option value="">{id === "project_type" ? "Select type..." : "Select style..."}</option>
          {choices.map((choice) => (
            <option key={choice.id} value={choice.id}>
              {choice.label}
            </option>
          ))}
        </Select>
      );
    }
    case "editor_page_width":
      return (
        <Select aria-label={label} value={pageWidthOf(draft.editor_page_width).id} onChange={(event) => change({ ...draft, editor_page_width: event.target.value })}>
          {PAGE_WIDTHS.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {pageWidthChoiceLabel(entry)}
            </option>
          ))}
        </Select>
      );
    case "description":
      return <TextArea aria-label={label} rows={3} value={draft.description ?? ""} placeholder="Enter project description..." onChange={(event) => change({ ...draft, description: event.target.value })} />;
    case "genre":
      return <TextInput aria-label={label} value={draft.genre ?? ""} placeholder="e.g., Science Fiction, Mystery, etc." onChange={(event) => change({ ...draft, genre: event.target.value })} />;
    case "ai_model":
      return <TextInput aria-label={label} value={draft.ai_model ?? ""} placeholder="e.g., gpt-4, claude-3, llama-3, etc." onChange={(event) => change({ ...draft, ai_model: event.target.value })} />;
    case "target_word_count":
      return <WordCountEditor label={label} draft={draft} change={change} onProblem={onProblem} />;
    case "template":
      return capitalisedOrDash(draft.template);
  }
}

const NO_PROBLEM_REPORT = () => undefined;

/** `onProblem` hears of a field whose text cannot be saved (null once it can). */
export function SettingsSection({
  title,
  rows,
  draft,
  editing,
  onChange,
  onProblem = NO_PROBLEM_REPORT,
}: {
  title: string;
  rows: FieldRow[];
  draft: SettingsDraft;
  editing: boolean;
  onChange: (next: SettingsDraft) => void;
  onProblem?: (problem: string | null) => void;
}) {
  return (
    <section className="project-section">
      <h3 className="project-section__title">{title}</h3>
      <dl className="project-fields">
        {rows.map((row) => (
          <div key={row.id} className="project-field" data-field={row.id}>
            <dt>
              {row.label}
              {row.hint !== undefined && <span className="project-muted project-field__hint">{row.hint}</span>}
            </dt>
            <dd>{editing && row.id !== "template" ? editor(row.id, row.label, draft, onChange, onProblem) : readOnly(row.id, draft)}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

/** "Created" and "Last Updated" in the local date and time. */
export function localTime(rfc3339: string): string {
  const date = new Date(rfc3339);
  return Number.isNaN(date.getTime()) ? "—" : date.toLocaleString();
}
