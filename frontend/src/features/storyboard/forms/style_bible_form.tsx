// The style bible drawn by the "StyleBible" form; the payload is the bible itself.
import type { FormSection, StyleBible } from "../../../bindings/types";
import type { Payload } from "./payload_rules";
import { StructuredForm } from "./structured_form";

export function StyleBibleForm({ section, style, onChange }: { section: FormSection; style: StyleBible; onChange: (style: StyleBible) => void }) {
  // The form writes back exactly the keys the prompt kit declared for this record.
  return <StructuredForm section={section} values={style as unknown as Payload} onChange={(values) => onChange(values as unknown as StyleBible)} />;
}
