// Adding a custom field to a file, or editing the value of one.
import { useState, type FormEvent } from "react";
import { saveMetadataField } from "../../bindings/commands";
import type { FieldType, HandleInfo } from "../../bindings/types";
import { settled } from "../../ipc/settled";
import { Button } from "../../ui/button";
import { Select, TextInput } from "../../ui/field";
import { Modal } from "../../ui/modal";
import { failureMessage } from "../shell/error_sentences";
import { fieldNameError, fieldSaveValues, type FieldValue } from "./metadata_rules";

const TYPE_LABELS: Record<FieldType, string> = { string: "Text (String)", number: "Number", list: "List (Handles)" };

interface Props {
  projectId: string;
  filePath: string;
  handles: HandleInfo[];
  /** The field being edited; absent when adding. */
  editing?: { name: string; value: FieldValue };
  onClose: () => void;
  onSaved: () => void;
}

export function FieldDialog({ projectId, filePath, handles, editing, onClose, onSaved }: Props) {
  const [name, setName] = useState(editing?.name ?? "");
  const [value, setValue] = useState<FieldValue>(editing?.value ?? { type: "string", text: "" });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const nameError = editing === undefined ? fieldNameError(name) : null;
    if (nameError !== null) return setError(nameError);
    if (value.type === "list" && value.handles.length === 0) return setError("Please select at least one handle");
    setBusy(true);
    const values = fieldSaveValues(value);
    const result = await settled(saveMetadataField(projectId, filePath, editing?.name ?? name.trim(), values.fieldType, values.valueText, values.valueNumber, values.valueJson));
    setBusy(false);
    if (result.status === "error") return setError(failureMessage(result));
    onSaved();
    onClose();
  };

  const setType = (type: FieldType) => setValue(type === "list" ? { type, handles: [] } : { type, text: "" });
  const toggle = (handle: string) => {
    if (value.type !== "list") return;
    setValue({ type: "list", handles: value.handles.includes(handle) ? value.handles.filter((h) => h !== handle) : [...value.handles, handle] });
  };

  return (
    <Modal open title={editing === undefined ? "Add Custom Field" : `Edit Field: ${editing.name}`} size="md" onClose={onClose}>
      <form className="files-dialog" onSubmit={submit}>
        {editing === undefined ? (
          <>
            <TextInput label="Field Name" value={name} onChange={(event) => setName(event.target.value)} />
            <p className="project-muted">Letters, numbers, and underscores only</p>
            <Select label="Field Type" value={value.type} onChange={(event) => setType(event.target.value as FieldType)}>
              {(Object.keys(TYPE_LABELS) as FieldType[]).map((type) => (
                <option key={type} value={type}>
                  {TYPE_LABELS[type]}
                </option>
              ))}
            </Select>
          </>
        ) : (
          <p className="project-muted">{`Type: ${TYPE_LABELS[value.type]}`}</p>
        )}
        {value.type === "list" ? (
          <fieldset className="project-checklist">
            <legend className="ui-field__label">Value</legend>
            {handles.length === 0 && <p className="project-muted">No handles available. Create handles for files first.</p>}
            {handles.map((entry) => (
              <label key={entry.handle} className="project-check">
                <input type="checkbox" checked={value.handles.includes(entry.handle)} onChange={() => toggle(entry.handle)} />
                <span>{`@${entry.handle}`}</span>
                <span className="project-muted">{entry.filePath}</span>
              </label>
            ))}
          </fieldset>
        ) : (
          <TextInput
            label="Value"
            type={value.type === "number" ? "number" : "text"}
            placeholder={value.type === "number" ? "Enter number" : "Enter text value"}
            value={value.text}
            onChange={(event) => setValue({ type: value.type, text: event.target.value })}
          />
        )}
        {error !== null && (
          <p className="files-dialog__error" role="alert">
            {error}
          </p>
        )}
        <div className="files-dialog__buttons">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={busy}>
            {editing === undefined ? (busy ? "Adding..." : "Add Field") : busy ? "Saving..." : "Save"}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
