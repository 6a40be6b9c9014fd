// The one table that turns a native error text (or any thrown value) into the sentence
// a user sees. The raw text is only logged: paths, model files and SQL never reach
// the screen.
const GENERIC = "Something went wrong. Please try again.";
const INVALID_INPUT = "Invalid input: ";
// This platform has no PDF renderer: a retry cannot help, so the writer is told why.
const NO_PDF_RENDERER = "PDF export is only supported on macOS and iOS";
const SAVING_FAILED = "Something went wrong saving your data. Please try again.";
const FILE_FAILED = "A file operation failed. Please try again.";
const ITEM_NOT_FOUND = "The requested item could not be found.";
const PROCESSING_FAILED = "Something went wrong processing your data.";
const WALK_FAILED = "A file operation failed.";
const UNEXPECTED = "An unexpected error occurred. Please try again.";
const NETWORK_FAILED = "A network request failed. Please check your connection and try again.";
// The sentences the native side answers in place of its error kinds' detail; they
// already speak to the user.
const NATIVE_KIND_SENTENCES = new Set([SAVING_FAILED, FILE_FAILED, ITEM_NOT_FOUND, PROCESSING_FAILED, WALK_FAILED, UNEXPECTED]);
// What the native side writes into a render's row when the application ended before the
// render finished; the shot view shows it as it is.
const RENDER_INTERRUPTED = "the render was interrupted: the application ended before it finished";

// A sentence is fixed, or made from the message (which a rule may quote only in part).
type Rule = { matches: (message: string, lower: string) => boolean; sentence: string | ((message: string) => string) | null };

const containsAny = (lower: string, needles: string[]) => needles.some((n) => lower.includes(n.toLowerCase()));
const startsWithAny = (lower: string, prefixes: string[]) =>
  prefixes.some((p) => lower.startsWith(p.toLowerCase()));

// The native side's own sentences for a server that did not answer in time
// ("No response from {address} within {n}s.") and the start of the one for a server it
// could not connect to ("Could not reach {address}: {reason}" or "Could not reach {address}.").
const NO_RESPONSE = /^No response from \S+ within \d+s\.$/;
const UNREACHABLE = /Could not reach (\S+?)(?:: |\.?$)/;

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
  // Sentences the native side wrote for the user are shown as they are.
  { matches: (m) => NATIVE_KIND_SENTENCES.has(m) || m === RENDER_INTERRUPTED || NO_RESPONSE.test(m), sentence: null },
  // Causes the user can mend, named before the rules below can hide them: a full disk
  // or an unreachable server may come with a path or inside an internal error.
  {
    matches: (_m, l) => containsAny(l, ["No space left on device", "Disk quota exceeded", "disk is full"]),
    sentence: "The disk is full. Free up some space on it, then try again.",
  },
  // A native kind's sentence followed by the cause the native side wrote for the user.
  { matches: (m) => [...NATIVE_KIND_SENTENCES].some((kind) => m.startsWith(`${kind} `)), sentence: null },
  {
    matches: (m) => m.startsWith("No audio player found"),
    sentence: "No audio player was found. Install PipeWire (pw-play), ALSA (aplay) or PulseAudio (paplay), then try again.",
  },
  {
    matches: (m) => UNREACHABLE.test(m),
    sentence: (m) =>
      `Could not reach ${UNREACHABLE.exec(m)?.[1]}. Make sure the server at that address is running and that the address in Settings is right, then try again.`,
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
    sentence: SAVING_FAILED,
  },
  { matches: (m) => m.startsWith("I/O error:"), sentence: FILE_FAILED },
  { matches: (m) => m.startsWith("Not found:"), sentence: ITEM_NOT_FOUND },
  { matches: (m) => m.startsWith("Serialization error:"), sentence: PROCESSING_FAILED },
  { matches: (m) => m.startsWith("Directory traversal error:"), sentence: WALK_FAILED },
  { matches: (m) => m === `Internal error: ${NO_PDF_RENDERER}`, sentence: NO_PDF_RENDERER },
  // A failed exchange with the cloud often reaches here as an internal error: the
  // network rules come first, so the user is told to check the connection.
  { matches: (_m, l) => containsAny(l, ["server error", "request failed", "fetch failed", "network"]), sentence: NETWORK_FAILED },
  { matches: (_m, l) => containsAny(l, ["Request timeout after", "Cloud image gen timed out"]), sentence: NETWORK_FAILED },
  { matches: (m) => m.startsWith("Internal error:"), sentence: UNEXPECTED },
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
      if (typeof rule.sentence === "function") return rule.sentence(message);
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
