// The one table that turns a native error (or any thrown value) into the sentence a
// user sees: by the error's kind and record when the native side sent a kind, by its
// words only when it came without one (a row's or an event's text, a peer's words, a
// page's own thrown value). The raw text is only logged: paths, model files and SQL
// never reach the screen, whatever the kind; the one path a sentence names is the data
// folder a user must mend, which its record carries.
import { CommandError, type ErrorKind } from "../../bindings/commands";
import { causeOf, type Failure } from "../../ipc/command_failure";
import { errorText } from "../../ipc/error_text";
import comfyRunEnds from "./comfy_run_ends.json";

// The text of a thrown value is the ipc layer's, where the program's log takes it too.
export { errorText };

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
// render finished, and how a ComfyUI run ends in words of its own that say what to do; the
// storyboard views show them as they are. The render's suite holds every ending the render
// words itself against this list, so none it adds can miss it.
const RENDER_INTERRUPTED = "the render was interrupted: the application ended before it finished";
const COMFY_RUN_ENDS = comfyRunEnds.map((pattern) => new RegExp(pattern));
// What a paragraph's narration answers, and its row keeps, when it left no sound.
const NO_AUDIO = "This paragraph produced no audio";

function notUtf8Sentence(record: unknown): string {
  const encoding = typeof record === "object" && record !== null && "encoding" in record && typeof record.encoding === "string" ? record.encoding : "another encoding";
  return `This file is not UTF-8 text: it looks like ${encoding}. Save it as UTF-8 in the program that made it, then open it again.`;
}

/** The sentence for a data folder the projects cannot be kept in, by its record: where the folder is and why. */
function unusableDataFolderSentence(record: unknown): string {
  const folder: { path?: unknown; reason?: unknown } = typeof record === "object" && record !== null ? record : {};
  const path = typeof folder.path === "string" ? folder.path : "";
  const reason = typeof folder.reason === "string" ? folder.reason : "it could not be made";
  return `Tolvane Studio cannot use its data folder ${path}: ${reason}. Free it or point TOLVANE_DATA_DIR at a folder you can write, then start again.`;
}

// A sentence is fixed, or made from the message (which a rule may quote only in part) or
// the record.
type Rule = {
  matches: (message: string, lower: string, kind: ErrorKind | undefined, record: unknown) => boolean;
  sentence: string | ((message: string, record: unknown) => string) | null;
};

// The kinds of the native side's AppError; a refusal and an unavailable work are decided
// by their records instead.
type AppErrorKind = Exclude<ErrorKind, "refused" | "unavailable">;

// How the display text of each native error kind begins. Only a text that came without
// its kind is read for it: the bodies that answer with their own text write some of
// these themselves, and a page's own thrown value has no kind.
const KIND_PREFIXES: Record<AppErrorKind, string> = {
  io: "I/O error:",
  not_found: "Not found:",
  serialization: "Serialization error:",
  invalid_input: INVALID_INPUT,
  walk_dir: "Directory traversal error:",
  database: "Database error:",
  internal: "Internal error:",
};

/** Whether an error is of a native kind: by the kind it came with, else by how its text begins. */
export const ofKind = (wanted: AppErrorKind, message: string, kind: ErrorKind | undefined): boolean =>
  kind === undefined ? message.startsWith(KIND_PREFIXES[wanted]) : kind === wanted;

const containsAny = (lower: string, needles: string[]) => needles.some((n) => lower.includes(n.toLowerCase()));

// A rule that reads the words of a text that came without a kind; a kinded error is
// decided by its kind and record.
const byWords =
  (matches: (message: string, lower: string) => boolean) =>
  (message: string, lower: string, kind: ErrorKind | undefined): boolean =>
    kind === undefined && matches(message, lower);

/** What an unavailable work lacks, as its record names it ({ what }); undefined for any other error. */
export const lacking = (kind: ErrorKind | undefined, record: unknown): unknown =>
  kind === "unavailable" && typeof record === "object" && record !== null && "what" in record ? record.what : undefined;

// How the system's own texts and the programs it runs word a full disk.
const FULL_DISK_WORDS = ["No space left on device", "Disk quota exceeded", "disk is full"];

const wordsOfAFullDisk = byWords((_m, l) => containsAny(l, FULL_DISK_WORDS));
const wordsOfAMissingModel = byWords((_m, l) => /model.*(not found|missing)/s.test(l));
// SQLite's own words, and how a database error's display text begins.
const wordsOfADatabase = byWords(
  (_m, l) =>
    l.startsWith(KIND_PREFIXES.database.toLowerCase()) ||
    containsAny(l, ["UNIQUE constraint", "FOREIGN KEY", "no such table", "no such column", "NOT NULL constraint"]),
);

// The native side's own sentences for a server that did not answer in time
// ("No response from {address} within {n}s.") and the start of those for a server it
// could not connect to ("Could not reach {address}: {reason}" or "Could not reach {address}.",
// and a render's "ComfyUI is unreachable at {address}: {reason}"), as a row keeps them.
const NO_RESPONSE = /^No response from \S+ within \d+s\.$/;
const UNREACHABLE = /(?:Could not reach|ComfyUI is unreachable at) (\S+?)(?:: |\.?$)/;

const unreachableSentence = (address: string | undefined) =>
  `Could not reach ${address}. Make sure the server at that address is running and that the address in Settings is right, then try again.`;

/** The sentence for a ComfyUI server that gave no answer, by its record: its address, and the time limit when that ran out. */
function comfyUnansweredSentence(record: unknown): string {
  const server: { address?: unknown; limit_s?: unknown } = typeof record === "object" && record !== null ? record : {};
  const address = typeof server.address === "string" ? server.address : undefined;
  return typeof server.limit_s === "number" ? `No response from ${address} within ${server.limit_s}s.` : unreachableSentence(address);
}

// A sentence the native side wrote for the user, as a row keeps it or as the command
// that started the work fails with it, after its kind's "Internal error: ".
const withoutInternalPrefix = (message: string): string =>
  message.startsWith(KIND_PREFIXES.internal) ? message.slice(KIND_PREFIXES.internal.length).trimStart() : message;
const isNativeSentence = (m: string): boolean =>
  NATIVE_KIND_SENTENCES.has(m) || m === RENDER_INTERRUPTED || m === NO_AUDIO || NO_RESPONSE.test(m) || COMFY_RUN_ENDS.some((end) => end.test(m));

// A null sentence means the message itself (minus a leading "Invalid input: ") is shown.
const RULES: Rule[] = [
  { matches: (m, _l, kind) => ofKind("invalid_input", m, kind), sentence: null },
  {
    matches: (_m, _l, kind, record) => lacking(kind, record) === "reference_audio",
    sentence:
      "This voice's reference audio is missing. Re-record or re-select the reference clip for this speaker, then generate again.",
  },
  // Sentences the native side wrote for the user are shown as they are.
  { matches: (m) => isNativeSentence(withoutInternalPrefix(m)), sentence: withoutInternalPrefix },
  // Causes the user can mend, named before the rules below can hide them: a full disk
  // or an unreachable server may come with a path. A failure says in its record that a
  // full disk caused it; a text of its own (a stored row, a plain answer) says so in its
  // words.
  {
    matches: (m, l, kind, record) => causeOf(record) === "disk_full" || wordsOfAFullDisk(m, l, kind),
    sentence: "The disk is full. Free up some space on it, then try again.",
  },
  // A document another program wrote in another encoding; the read's record names it.
  { matches: (_m, _l, _kind, record) => causeOf(record) === "not_utf8", sentence: (_m, record) => notUtf8Sentence(record) },
  // The one path a sentence shows: the data folder the user set, or must find, to mend it.
  {
    matches: (_m, _l, _kind, record) => causeOf(record) === "data_folder_unusable",
    sentence: (_m, record) => unusableDataFolderSentence(record),
  },
  // A native kind's sentence followed by the cause the native side wrote for the user.
  { matches: byWords((m) => [...NATIVE_KIND_SENTENCES].some((kind) => m.startsWith(`${kind} `))), sentence: null },
  {
    matches: (_m, _l, kind, record) => lacking(kind, record) === "audio_player",
    sentence: "No audio player was found. Install PipeWire (pw-play), ALSA (aplay) or PulseAudio (paplay), then try again.",
  },
  { matches: (_m, _l, kind, record) => lacking(kind, record) === "comfyui", sentence: (_m, record) => comfyUnansweredSentence(record) },
  { matches: byWords((m) => UNREACHABLE.test(m)), sentence: (m) => unreachableSentence(UNREACHABLE.exec(m)?.[1]) },
  {
    matches: (m, l, kind, record) => lacking(kind, record) === "local_model" || wordsOfAMissingModel(m, l, kind),
    sentence: "The model could not be found. Please re-download it.",
  },
  // A path or a model file never reaches the screen, whatever the kind.
  {
    matches: (m, l) =>
      containsAny(l, ["/Users/", "/home/", "Application Support", ".safetensors", ".gguf"]) || /[a-z]:\\/i.test(m),
    sentence: GENERIC,
  },
  { matches: (m, l, kind) => kind === "database" || wordsOfADatabase(m, l, kind), sentence: SAVING_FAILED },
  { matches: (m, _l, kind) => ofKind("io", m, kind), sentence: FILE_FAILED },
  { matches: (m, _l, kind) => ofKind("not_found", m, kind), sentence: ITEM_NOT_FOUND },
  { matches: (m, _l, kind) => ofKind("serialization", m, kind), sentence: PROCESSING_FAILED },
  { matches: (m, _l, kind) => ofKind("walk_dir", m, kind), sentence: WALK_FAILED },
  { matches: (_m, _l, kind, record) => lacking(kind, record) === "pdf_renderer", sentence: NO_PDF_RENDERER },
  { matches: (_m, _l, kind, record) => lacking(kind, record) === "cloud_service", sentence: NETWORK_FAILED },
  // A failed exchange with the cloud, in its own words.
  { matches: byWords((_m, l) => containsAny(l, ["server error", "request failed", "fetch failed", "network"])), sentence: NETWORK_FAILED },
  // A cloud still's row keeps the text its render ended with, without the kind.
  { matches: byWords((_m, l) => l.includes("cloud image gen timed out")), sentence: NETWORK_FAILED },
  { matches: (m, _l, kind) => ofKind("internal", m, kind), sentence: UNEXPECTED },
  { matches: byWords((_m, l) => containsAny(l, ["cipher", "encrypt", "decrypt"])), sentence: "A security operation failed. Please try again." },
];

/** The kind a thrown value carries: a CommandError's, else none. */
export function errorKind(error: unknown): ErrorKind | undefined {
  return error instanceof CommandError ? error.kind : undefined;
}

/** The record a thrown value carries: a CommandError's, else none. */
export function errorRecord(error: unknown): unknown {
  return error instanceof CommandError ? error.record : undefined;
}

/** A thrown value as a failure: its text, and the kind and record a CommandError carries. */
export function failureOf(error: unknown): Failure {
  const kind = errorKind(error);
  const record = errorRecord(error);
  return { error: errorText(error), ...(kind === undefined ? {} : { kind }), ...(record === undefined ? {} : { record }) };
}

/** The sentence shown for a message and the kind (and record) it came with, by the first rule that matches. */
export function sentenceFor(message: string, kind?: ErrorKind, record?: unknown): string {
  const lower = message.toLowerCase();
  for (const rule of RULES) {
    if (rule.matches(message, lower, kind, record)) {
      if (typeof rule.sentence === "function") return rule.sentence(message, record);
      return rule.sentence ?? message.replace(/^Invalid input: */, "");
    }
  }
  return GENERIC;
}

/** Logs the raw error and returns the sentence for the user; `kind` and `record` are a failed Result's, else the error's own. */
export function userMessage(error: unknown, kind: ErrorKind | undefined = errorKind(error), record: unknown = errorRecord(error)): string {
  const message = errorText(error);
  console.error("[error]", message);
  return sentenceFor(message, kind, record);
}

/** sentenceFor of a failed Result: its text, its kind and its record. */
export function failureSentence(failed: Failure): string {
  return sentenceFor(failed.error, failed.kind, failed.record);
}

/** userMessage of a failed Result: its text, chosen by its kind and record. */
export function failureMessage(failed: Failure): string {
  return userMessage(failed.error, failed.kind, failed.record);
}
