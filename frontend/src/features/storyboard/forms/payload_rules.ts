// The rules a structured payload follows between the form and the prompt kit: which
// cleared texts are stored as null, which list entries are dropped before saving, and
// when a payload counts as filled in.
import type { EnumOption, FormField } from "../../../bindings/types";

export type Payload = { [key: string]: PayloadValue };
export type PayloadValue = string | boolean | null | string[] | Payload;

/** Optional fields the prompt kit reads as absent only when null, by the record that holds them. */
const NULL_WHEN_EMPTY: Readonly<Record<string, readonly string[]>> = {
  Character: ["build", "held_prop"],
  DistanceSignature: ["prop", "silhouette"],
  Location: ["recession", "repoussoir"],
  StyleBible: ["line"],
  CastMember: ["pose"],
};

/** The record name a group's fields belong to: its key in UpperCamelCase. */
export function groupRecord(key: string): string {
  return key
    .split("_")
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1))
    .join("");
}

export function storedText(record: string, key: string, text: string): string | null {
  return text === "" && (NULL_WHEN_EMPTY[record] ?? []).includes(key) ? null : text;
}

const isPayload = (value: PayloadValue | undefined): value is Payload => typeof value === "object" && value !== null && !Array.isArray(value);

export function withoutBlankListEntries(payload: Payload): Payload {
  return Object.fromEntries(
    Object.entries(payload).map(([key, value]) => [key, Array.isArray(value) ? value.filter((entry) => entry.trim() !== "") : isPayload(value) ? withoutBlankListEntries(value) : value]),
  );
}

const holdsSomething = (value: PayloadValue): boolean => {
  if (value === null || value === "" || value === false) return false;
  if (Array.isArray(value)) return value.length > 0;
  if (isPayload(value)) return Object.values(value).some(holdsSomething);
  return true;
};

/** Whether anything besides the name is filled in. */
export function hasValues(payload: Payload): boolean {
  return Object.entries(payload).some(([key, value]) => key !== "name" && holdsSomething(value));
}

/** Help repeats nothing: it shows only when it says more than the label. */
export function helpShown(field: Pick<FormField, "label" | "help">): boolean {
  return field.help !== "" && field.help !== field.label && !field.help.startsWith(field.label);
}

export const MAX_CHIP_OPTIONS = 6;

export function enumAsChips(options: readonly EnumOption[]): boolean {
  return options.length <= MAX_CHIP_OPTIONS;
}

export function parsePayload(text: string): Payload | null {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Payload) : null;
  } catch {
    return null;
  }
}
