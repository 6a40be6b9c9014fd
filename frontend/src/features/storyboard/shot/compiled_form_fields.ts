// The compiled shot form takes its wording from the prompt kit's "Shot" form: labels,
// help, examples and option labels by field key, with our own words while the
// declarations are not there.
import type { FormField, FormSection } from "../../../bindings/types";

/** The field at a key path ("cast", "pose" reaches into the cast group); null when not declared. */
export function declaredField(section: FormSection | null, path: readonly string[]): FormField | null {
  let fields: readonly FormField[] = section?.fields ?? [];
  let found: FormField | null = null;
  for (const key of path) {
    found = fields.find((field) => field.key === key) ?? null;
    if (found === null) return null;
    fields = found.kind.kind === "group" ? found.kind.fields : [];
  }
  return found;
}

export interface FieldWords {
  label: string;
  help: string;
  example: string;
}

export function fieldWords(field: FormField | null, fallbackLabel: string): FieldWords {
  return { label: field === null || field.label === "" ? fallbackLabel : field.label, help: field?.help ?? "", example: field?.example ?? "" };
}

export interface Choice<T extends string> {
  value: T;
  label: string;
  help: string;
}

/** Our values in our order, each named as the declaration names it, else by the fallback. */
export function declaredChoices<T extends string>(field: FormField | null, values: readonly T[], fallback: (value: T) => string): Choice<T>[] {
  const options = field !== null && (field.kind.kind === "enum" || field.kind.kind === "enum_list") ? field.kind.options : [];
  return values.map((value) => {
    const option = options.find((candidate) => candidate.value === value);
    return { value, label: option === undefined || option.label === "" ? fallback(value) : option.label, help: option?.help ?? "" };
  });
}

/** "wide_establishing" → "Wide establishing", for values the declarations do not name. */
export function plainWords(value: string): string {
  const words = value.replaceAll("_", " ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}
