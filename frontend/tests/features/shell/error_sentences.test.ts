import { describe, expect, it, vi } from "vitest";
import { errorText, sentenceFor, userMessage } from "../../../src/features/shell/error_sentences";

const GENERIC = "Something went wrong. Please try again.";

describe("sentenceFor", () => {
  it.each<[string, string]>([
    ["Invalid input: Name is required", "Name is required"],
    ["Invalid input:    padded", "padded"],
    ["invalid input: lower case is not rule 1", GENERIC],
    ["TTS failed: No reference audio configured", "This voice's reference audio is missing. Re-record or re-select the reference clip for this speaker, then generate again."],
    ["Failed to load reference audio at x", "This voice's reference audio is missing. Re-record or re-select the reference clip for this speaker, then generate again."],
    ["Audio is too short (0.4 s)", "Audio is too short (0.4 s)"],
    ["not a valid wav file", "not a valid wav file"],
    ["Model file missing", "The model could not be found. Please re-download it."],
    ["the MODEL weights were NOT FOUND", "The model could not be found. Please re-download it."],
    ["missing model", GENERIC],
    ["I/O error: /home/u/x: denied", GENERIC],
    ["I/O error: open C:\\Users\\x failed", GENERIC],
    ["cannot read weights.SAFETENSORS", GENERIC],
    ["Database error: disk full", "Something went wrong saving your data. Please try again."],
    ["insert failed: UNIQUE constraint failed: shots.id", "Something went wrong saving your data. Please try again."],
    ["I/O error: permission denied", "A file operation failed. Please try again."],
    ["Not found: project p1", "The requested item could not be found."],
    ["Serialization error: bad JSON", "Something went wrong processing your data."],
    ["Directory traversal error: loop", "A file operation failed."],
    ["Internal error: poisoned", "An unexpected error occurred. Please try again."],
    ["Cloud request failed with 502", "A network request failed. Please check your connection and try again."],
    ["Network unreachable", "A network request failed. Please check your connection and try again."],
    ["Decrypt of store failed", "A security operation failed. Please try again."],
    ["something odd", GENERIC],
    ["", GENERIC],
  ])("%j gives %j", (message, sentence) => {
    expect(sentenceFor(message)).toBe(sentence);
  });
});

describe("userMessage", () => {
  it.each<[string, unknown, string]>([
    ["an Error object", new Error("Not found: x"), "The requested item could not be found."],
    ["a plain string", "Invalid input: Title too long", "Title too long"],
    ["another value", 42, GENERIC],
  ])("takes the message of %s", (_case, thrown, sentence) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(userMessage(thrown)).toBe(sentence);
    expect(log).toHaveBeenCalledWith("[error]", errorText(thrown));
    log.mockRestore();
  });
});
