// Lone UTF-16 surrogates (half of a pasted emoji, a broken clipboard) cannot be
// written as UTF-8, so the native side refuses a message that holds one. Every
// string sent over the channel is made well formed first, each lone surrogate
// replaced with U+FFFD. String.prototype.toWellFormed is not in every WebKit.

const REPLACEMENT = "\uFFFD";
const ANY_SURROGATE = /[\uD800-\uDFFF]/;

const isHigh = (unit: number): boolean => unit >= 0xd800 && unit <= 0xdbff;
const isLow = (unit: number): boolean => unit >= 0xdc00 && unit <= 0xdfff;

/** The text with every unpaired surrogate replaced by U+FFFD; pairs stay. */
export function wellFormedText(text: string): string {
  if (!ANY_SURROGATE.test(text)) return text;
  let out = "";
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    if (isHigh(unit) && isLow(text.charCodeAt(i + 1))) {
      out += text.slice(i, i + 2);
      i += 1;
    } else {
      out += isHigh(unit) || isLow(unit) ? REPLACEMENT : text.charAt(i);
    }
  }
  return out;
}

function isPlainObject(value: object): value is Record<string, unknown> {
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

/**
 * A copy of a JSON-bound value with every string made well formed: values and
 * object keys, at any depth of objects and arrays. Other values (numbers,
 * objects that are not plain records) pass unchanged.
 */
export function wellFormedValue<T>(value: T): T {
  return rebuild(value) as T;
}

function rebuild(value: unknown): unknown {
  if (typeof value === "string") return wellFormedText(value);
  if (Array.isArray(value)) return value.map(rebuild);
  if (value === null || typeof value !== "object" || !isPlainObject(value)) return value;
  // fromEntries defines own properties, so a "__proto__" key stays a key.
  return Object.fromEntries(Object.entries(value).map(([key, item]) => [wellFormedText(key), rebuild(item)]));
}
