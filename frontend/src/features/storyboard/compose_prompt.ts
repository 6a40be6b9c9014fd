// The prompt a template form composes for the image generator, the preview text with an
// optional prefix, and which archetype the form's values still match.
import { templateFor, type Archetype, type TemplateSection } from "./asset_templates";

export type TemplateValues = Readonly<Record<string, string | undefined>>;

const value = (fields: TemplateValues, key: string): string => (fields[key] ?? "").trim();

/** Collapses the gaps that empty placeholders leave behind. */
function tidy(text: string): string {
  return text
    .replace(/\s+/g, " ")
    .replace(/\s*,[\s,]*/g, ", ")
    .replace(/^[\s,]+|[\s,]+$/g, "");
}

function sectionText(section: TemplateSection, fields: TemplateValues): string {
  if (section.template !== undefined) {
    let filled = false;
    const text = section.template.replace(/\$\{([^}]*)\}/g, (_match, key: string) => {
      const own = value(fields, key);
      if (own !== "") filled = true;
      return own;
    });
    return filled ? tidy(text) : "";
  }
  const parts: string[] = [];
  for (const field of section.fields) {
    const own = value(fields, field.key);
    if (own === "") continue;
    parts.push(field.type === "chip" ? (field.options.find((option) => option.label === own)?.prompt ?? own) : own);
  }
  return parts.join(", ");
}

export function composePrompt(kind: string, fields: TemplateValues, additionalDetails: string): string {
  const template = templateFor(kind);
  if (template === null) return "";
  const parts = template.schema.map((section) => sectionText(section, fields)).filter((text) => text !== "");
  const details = additionalDetails.trim();
  if (details !== "") parts.push(details);
  parts.push(template.boilerplate);
  return parts.join(", ");
}

/** The prefix (trimmed) and the composition joined, or whichever is present. */
export function previewText(prefix: string | undefined, composed: string): string {
  return [prefix?.trim() ?? "", composed].filter((part) => part !== "").join(", ");
}

export function archetypeSelected(archetype: Archetype, fields: TemplateValues): boolean {
  return Object.entries(archetype.defaults).every(([key, expected]) => value(fields, key) === expected.trim());
}

export function hasPrompt(text: string | null | undefined): boolean {
  return (text ?? "").trim() !== "";
}

export const NO_RECORDED_PROMPT = "This image has no recorded prompt";
