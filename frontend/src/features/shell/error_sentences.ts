// The one table that turns a native error text (or any thrown value) into the sentence
// a user sees. The raw text is only logged: paths, model files and SQL never reach
// the screen.
const GENERIC = "Something went wrong. Please try again.";
const INVALID_INPUT = "Invalid input: ";

type Rule = { matches: (message: string, lower: string) => boolean; sentence: string | null };

const containsAny = (lower: string, needles: string[]) => needles.some((n) => lower.includes(n.toLowerCase()));
const startsWithAny = (lower: string, prefixes: string[]) =>
  prefixes.some((p) => lower.startsWith(p.toLowerCase()));

// A null sentence means the message itself (minus a leading "Invalid input: ") is shown.
const RULES: Rule[] = [
  { matches: (m) => m.startsWith(INVALID_INPUT), sentence: null },
  {
    matches: (_m, l) =>
      containsAny(l, [
        "no reference audio configured",
        "reference audio not found",
        "reference audio is missing",
        "failed to load reference audio",
      ]),
    sentence:
      "This voice's reference audio is missing. Re-record or re-select the reference clip for this speaker, then generate again.",
  },
  {
    matches: (_m, l) =>
      startsWithAny(l, ["Audio is too short", "Audio is too long", "Unsupported format", "Not a valid WAV file", "File is too large"]),
    sentence: null,
  },
  { matches: (_m, l) => /model.*(not found|missing)/s.test(l), sentence: "The model could not be found. Please re-download it." },
  {
    matches: (m, l) =>
      containsAny(l, ["/Users/", "/home/", "Application Support", ".safetensors", ".gguf"]) || /[a-z]:\\/i.test(m),
    sentence: GENERIC,
  },
  {
    matches: (_m, l) =>
      l.startsWith("database error:") ||
      containsAny(l, ["UNIQUE constraint", "FOREIGN KEY", "no such table", "no such column", "NOT NULL constraint"]),
    sentence: "Something went wrong saving your data. Please try again.",
  },
  { matches: (m) => m.startsWith("I/O error:"), sentence: "A file operation failed. Please try again." },
  { matches: (m) => m.startsWith("Not found:"), sentence: "The requested item could not be found." },
  { matches: (m) => m.startsWith("Serialization error:"), sentence: "Something went wrong processing your data." },
  { matches: (m) => m.startsWith("Directory traversal error:"), sentence: "A file operation failed." },
  { matches: (m) => m.startsWith("Internal error:"), sentence: "An unexpected error occurred. Please try again." },
  {
    matches: (_m, l) => containsAny(l, ["server error", "request failed", "fetch failed", "network"]),
    sentence: "A network request failed. Please check your connection and try again.",
  },
  { matches: (_m, l) => containsAny(l, ["cipher", "encrypt", "decrypt"]), sentence: "A security operation failed. Please try again." },
];

/** The message of a thrown value: an Error's message, a string itself, else its text form. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return String(error);
}

/** The sentence shown for a message, by the first rule that matches. */
export function sentenceFor(message: string): string {
  const lower = message.toLowerCase();
  for (const rule of RULES) {
    if (rule.matches(message, lower)) {
      return rule.sentence ?? message.replace(/^Invalid input: */, "");
    }
  }
  return GENERIC;
}

/** Logs the raw error and returns the sentence for the user. */
export function userMessage(error: unknown): string {
  const message = errorText(error);
  console.error("[error]", message);
  return sentenceFor(message);
}
