// Creating a section or renaming one and changing its icon.
import { useState } from "react";
import { Button } from "../../../ui/button";
import { Modal } from "../../../ui/modal";
import { DEFAULT_SECTION_ICON, SECTION_ICONS } from "./section_icons";

export interface SectionDialogProps {
  /** The section being edited, or null to create one. */
  editing: { label: string; iconKey: string } | null;
  onSubmit: (label: string, iconKey: string) => void;
  onClose: () => void;
}

export function SectionDialog({ editing, onSubmit, onClose }: SectionDialogProps) {
  const [label, setLabel] = useState(editing?.label ?? "");
  const [iconKey, setIconKey] = useState(editing?.iconKey ?? DEFAULT_SECTION_ICON);
  const trimmed = label.trim();
  const submit = () => {
    if (trimmed !== "") onSubmit(trimmed, iconKey);
  };
  return (
    <Modal open onClose={onClose} title={editing === null ? "New section" : "Edit section"}>
      <label className="sb-lib-field">
        <span>Name</span>
        <input
          value={label}
          placeholder="e.g. Vehicles, Wardrobe, Creatures"
          onChange={(event) => setLabel(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") submit();
          }}
        />
      </label>
      <div className="sb-lib-field">
        <span>Icon</span>
        <div className="sb-lib-icons" role="radiogroup" aria-label="Icon">
          {SECTION_ICONS.map((icon) => (
            <button key={icon.key} type="button" role="radio" aria-checked={icon.key === iconKey} title={icon.label} className={icon.key === iconKey ? "sb-lib-icon sb-lib-icon--on" : "sb-lib-icon"} onClick={() => setIconKey(icon.key)}>
              {icon.glyph}
            </button>
          ))}
        </div>
      </div>
      <div className="sb-lib-dialog-actions">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={trimmed === ""} onClick={submit}>
          {editing === null ? "Create section" : "Save"}
        </Button>
      </div>
    </Modal>
  );
}
