// The small dialog that renames a chapter of the audio export.
import { useRef, useState, type FormEvent } from "react";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { Modal } from "../../ui/modal";

export function ChapterRenameDialog({ name, onSave, onCancel }: { name: string; onSave: (name: string) => void; onCancel: () => void }) {
  const [value, setValue] = useState(name);
  const input = useRef<HTMLInputElement>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (value.trim() !== "") onSave(value.trim());
  };
  return (
    <Modal open title="Rename Chapter" size="sm" onClose={onCancel} initialFocus={input}>
      <form className="export-dialog" onSubmit={submit}>
        <TextInput ref={input} aria-label="Chapter name" value={value} onChange={(event) => setValue(event.target.value)} />
        <div className="export-dialog__buttons">
          <Button variant="secondary" onClick={onCancel}>
            Cancel
          </Button>
          <Button type="submit" disabled={value.trim() === ""}>
            Save
          </Button>
        </div>
      </form>
    </Modal>
  );
}
