// The dialog that adds a file or a folder at the top or inside a folder.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { Button } from "../../ui/button";
import { Select, TextInput } from "../../ui/field";
import { Modal } from "../../ui/modal";
import { ConfirmService } from "../shell/confirm_service";
import { checkNodeName, FILE_FORMATS, withFormatExtension, type FileFormat } from "./file_names";
import type { ItemType } from "./tree_items";

export interface AddRequest {
  parentPath: string | null;
  parentName: string | null;
  type: ItemType;
}

const PLACEHOLDERS: Record<FileFormat, string> = {
  markdown: "File name (e.g., scene.md)",
  plain: "File name (e.g., scene.txt)",
  fountain: "File name (e.g., scene.fountain)",
};

export function AddNodeDialog({ request, onClose, onAdd }: { request: AddRequest | null; onClose: () => void; onAdd: (parentPath: string | null, name: string, type: ItemType) => Promise<void> }) {
  const [name, setName] = useState("");
  const [type, setType] = useState<ItemType>("file");
  const [format, setFormat] = useState<FileFormat>("markdown");
  const [busy, setBusy] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  // Each opening starts afresh, the name field focused once the dialog has settled.
  useEffect(() => {
    if (request === null) return;
    setName("");
    setType(request.type);
    setFormat("markdown");
    const timer = setTimeout(() => input.current?.focus(), 100);
    return () => clearTimeout(timer);
  }, [request]);

  if (request === null) return null;
  const noun = type === "folder" ? "Folder" : "File";
  const title = `Add New ${noun}${request.parentName !== null ? ` in ${request.parentName}` : ""}`;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const check = checkNodeName(name, request.parentPath);
    if (check.kind === "empty") return;
    if (check.kind === "refused") {
      void ConfirmService.tell(title, check.sentence);
      return;
    }
    setBusy(true);
    try {
      await onAdd(request.parentPath, type === "file" ? withFormatExtension(check.name, format) : check.name, type);
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal open onClose={onClose} title={title} size="sm">
      <form className="files-dialog" onSubmit={submit}>
        <div className="files-type-buttons" role="group" aria-label="Type">
          {(["folder", "file"] as const).map((choice) => (
            <Button key={choice} variant={type === choice ? "primary" : "secondary"} aria-pressed={type === choice} onClick={() => setType(choice)}>
              {choice === "folder" ? "Folder" : "File"}
            </Button>
          ))}
        </div>
        {type === "file" && (
          <Select label="Format" value={format} onChange={(event) => setFormat(event.target.value as FileFormat)}>
            {FILE_FORMATS.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.label}
              </option>
            ))}
          </Select>
        )}
        <TextInput
          ref={input}
          label="Name"
          name="node-name"
          value={name}
          placeholder={type === "folder" ? "Folder name" : PLACEHOLDERS[format]}
          onChange={(event) => setName(event.target.value)}
        />
        <div className="files-dialog__buttons">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={name.trim() === ""} loading={busy}>
            {`Add ${noun}`}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
