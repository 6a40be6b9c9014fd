import { describe, expect, it, vi } from "vitest";
import { CommandError, type ErrorKind } from "../../../src/bindings/commands";
import { errorText, sentenceFor, userMessage } from "../../../src/features/shell/error_sentences";

const GENERIC = "Something went wrong. Please try again.";

describe("sentenceFor", () => {
  it.each<[string, string]>([
    ["Invalid input: Name is required", "Name is required"],
    ["Invalid input:    padded", "padded"],
    ["invalid input: lower case is not rule 1", GENERIC],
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

// What the native side answers, as its sources write it, and the sentence the user reads.
describe("native errors the user meets", () => {
  const DISK_FULL = "The disk is full. Free up some space on it, then try again.";
  const COMFY_DOWN =
    "Could not reach http://127.0.0.1:8188. Make sure the server at that address is running and that the address in Settings is right, then try again.";
  const NETWORK = "A network request failed. Please check your connection and try again.";

  it.each<[string, string]>([
    // A full disk, through the error kinds, SQLite, ComfyUI's workflow store and ffmpeg.
    ["I/O error: No space left on device (os error 28)", DISK_FULL],
    ["I/O error: Disk quota exceeded (os error 122)", DISK_FULL],
    ["Database error: database or disk is full", DISK_FULL],
    ["Failed to store the workflow: No space left on device (os error 28)", DISK_FULL],
    ["Internal error: AAC encoding failed. Error writing trailer of /home/u/Exports/book.m4a: No space left on device", DISK_FULL],
    // ComfyUI down: its own sentence, and a render that ended on it.
    ["Could not reach http://127.0.0.1:8188: Failed to connect to 127.0.0.1 port 8188 after 0 ms: Couldn't connect to server", COMFY_DOWN],
    ["Internal error: Could not reach http://127.0.0.1:8188: Failed to connect to 127.0.0.1 port 8188 after 0 ms: Couldn't connect to server", COMFY_DOWN],
    ["No response from http://127.0.0.1:8188 within 30s.", "No response from http://127.0.0.1:8188 within 30s."],
    // A render's row, in the render's own words for a server that did not answer.
    ["ComfyUI is unreachable at http://127.0.0.1:8188: Failed to connect to 127.0.0.1 port 8188 after 0 ms: Couldn't connect to server", COMFY_DOWN],
    // The cloud down or silent, as a cloud still's row keeps it.
    ["Network error: Failed to connect to api.tolvane.test port 443 after 3 ms: Couldn't connect to server", NETWORK],
    ["Cloud image gen timed out after 120s", NETWORK],
    // The fixed sentences of the native error kinds are already written for the user.
    ["A file operation failed. Please try again.", "A file operation failed. Please try again."],
    ["A file operation failed.", "A file operation failed."],
    ["The requested item could not be found.", "The requested item could not be found."],
    ["Something went wrong processing your data.", "Something went wrong processing your data."],
    ["Something went wrong saving your data. Please try again.", "Something went wrong saving your data. Please try again."],
    ["An unexpected error occurred. Please try again.", "An unexpected error occurred. Please try again."],
    // So is the row of a render the application ended under, and those of a ComfyUI run's
    // own ends, which say what to do.
    ["the render was interrupted: the application ended before it finished", "the render was interrupted: the application ended before it finished"],
    ["The ComfyUI job was interrupted.", "The ComfyUI job was interrupted."],
    ["The ComfyUI job ran past the 30-minute limit and was abandoned.", "The ComfyUI job ran past the 30-minute limit and was abandoned."],
    [
      "ComfyUI stopped reporting progress for 10 minutes and the job is no longer in its queue — check the instance.",
      "ComfyUI stopped reporting progress for 10 minutes and the job is no longer in its queue — check the instance.",
    ],
    [
      "The workflow's output node produced a video file, not a still. Tag the SaveImage node tol:output, or use this workflow for video.",
      "The workflow's output node produced a video file, not a still. Tag the SaveImage node tol:output, or use this workflow for video.",
    ],
    [
      "The clip ComfyUI returned is not a video (no video stream). Check that the workflow's output node saves a video, such as SaveVideo, then render again.",
      "The clip ComfyUI returned is not a video (no video stream). Check that the workflow's output node saves a video, such as SaveVideo, then render again.",
    ],
    [
      "The clip ComfyUI returned is not a video (a single still image). Check that the workflow's output node saves a video, such as SaveVideo, then render again.",
      "The clip ComfyUI returned is not a video (a single still image). Check that the workflow's output node saves a video, such as SaveVideo, then render again.",
    ],
    [
      "The tol:output node (id 9) produced no output file. Check that it is a SaveImage (or SaveVideo) node wired to your graph's final image.",
      "The tol:output node (id 9) produced no output file. Check that it is a SaveImage (or SaveVideo) node wired to your graph's final image.",
    ],
    [
      "ComfyUI finished but saved no output file. Make sure the workflow has a SaveImage node — or a SaveVideo, for a clip (PreviewImage output is temporary and cannot be downloaded).",
      "ComfyUI finished but saved no output file. Make sure the workflow has a SaveImage node — or a SaveVideo, for a clip (PreviewImage output is temporary and cannot be downloaded).",
    ],
    // And the narration of a paragraph that left no sound.
    ["This paragraph produced no audio", "This paragraph produced no audio"],
    // The zip export and the PDF listing follow the sentence with its cause.
    ["A file operation failed. Please try again. The disk is full.", DISK_FULL],
    [
      "A file operation failed. Please try again. Permission to use that file or folder was denied.",
      "A file operation failed. Please try again. Permission to use that file or folder was denied.",
    ],
    ["A file operation failed. Please try again. No such file or folder.", "A file operation failed. Please try again. No such file or folder."],
    ["The requested item could not be found. This project no longer exists.", "The requested item could not be found. This project no longer exists."],
  ])("%j is shown as %j", (native, sentence) => {
    expect(sentenceFor(native)).toBe(sentence);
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

// Each native error kind on both of its roads (the display text, and the user sentence
// the native side answers in its place), as the native side sends it with its kind: the
// sentence is the one its text alone has always given.
describe("errors that carry their kind", () => {
  const FILE_FAILED = "A file operation failed. Please try again.";
  const ITEM_NOT_FOUND = "The requested item could not be found.";
  const PROCESSING_FAILED = "Something went wrong processing your data.";
  const WALK_FAILED = "A file operation failed.";
  const SAVING_FAILED = "Something went wrong saving your data. Please try again.";
  const UNEXPECTED = "An unexpected error occurred. Please try again.";
  const DISK_FULL = "The disk is full. Free up some space on it, then try again.";
  const COMFY_DOWN =
    "Could not reach http://127.0.0.1:8188. Make sure the server at that address is running and that the address in Settings is right, then try again.";

  it.each<[ErrorKind, string, string]>([
    ["io", "I/O error: No such file or directory (os error 2)", FILE_FAILED],
    ["io", "I/O error: /home/u/x: denied", GENERIC],
    ["io", FILE_FAILED, FILE_FAILED],
    ["not_found", "Not found: Project 'x' not found", ITEM_NOT_FOUND],
    ["not_found", ITEM_NOT_FOUND, ITEM_NOT_FOUND],
    ["serialization", "Serialization error: expected value at line 1 column 1", PROCESSING_FAILED],
    ["serialization", PROCESSING_FAILED, PROCESSING_FAILED],
    ["invalid_input", "Invalid input: Name is required", "Name is required"],
    ["invalid_input", "Invalid input: ", ""],
    ["walk_dir", "Directory traversal error: File system loop found: /p/a/l points to an ancestor /p", WALK_FAILED],
    ["walk_dir", WALK_FAILED, WALK_FAILED],
    ["database", "Database error: no such table: nope", SAVING_FAILED],
    ["database", SAVING_FAILED, SAVING_FAILED],
    ["internal", "Internal error: boom", UNEXPECTED],
    ["internal", UNEXPECTED, UNEXPECTED],
    // A render's own sentence, as the command that started the render fails with it.
    ["internal", "Internal error: The ComfyUI job was interrupted.", "The ComfyUI job was interrupted."],
    [
      "internal",
      "Internal error: The ComfyUI job ran past the 30-minute limit and was abandoned.",
      "The ComfyUI job ran past the 30-minute limit and was abandoned.",
    ],
    [
      "internal",
      "Internal error: The tol:output node (id save) produced no output file. Check that it is a SaveImage (or SaveVideo) node wired to your graph's final image.",
      "The tol:output node (id save) produced no output file. Check that it is a SaveImage (or SaveVideo) node wired to your graph's final image.",
    ],
    [
      "internal",
      "Internal error: ComfyUI finished but saved no output file. Make sure the workflow has a SaveImage node — or a SaveVideo, for a clip (PreviewImage output is temporary and cannot be downloaded).",
      "ComfyUI finished but saved no output file. Make sure the workflow has a SaveImage node — or a SaveVideo, for a clip (PreviewImage output is temporary and cannot be downloaded).",
    ],
  ])("%s %j is shown as %j", (kind, native, sentence) => {
    expect(sentenceFor(native)).toBe(sentence);
    expect(sentenceFor(native, kind)).toBe(sentence);
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(userMessage(new CommandError(native, kind))).toBe(sentence);
    expect(log).toHaveBeenCalledWith("[error]", native);
    log.mockRestore();
  });

  // A full disk, as the native side answers it with the kind: the record names the
  // cause. The words of a kinded failure are never read for it.
  it.each<[ErrorKind, string, string]>([
    ["io", "I/O error: No space left on device (os error 28)", FILE_FAILED],
    ["io", "I/O error: Disk quota exceeded (os error 122)", FILE_FAILED],
    ["database", "Database error: database or disk is full", SAVING_FAILED],
    ["internal", "Internal error: AAC encoding failed. Error writing trailer of /home/u/Exports/book.m4a: No space left on device", GENERIC],
    ["internal", "Internal error: R2 request failed: Write error: No space left on device (os error 28)", UNEXPECTED],
  ])("%s %j is a full disk by its record", (kind, native, withoutRecord) => {
    const record = { cause: "disk_full" };
    expect(sentenceFor(native, kind, record)).toBe(DISK_FULL);
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(userMessage(new CommandError(native, kind, record))).toBe(DISK_FULL);
    log.mockRestore();
    expect(sentenceFor(native, kind)).toBe(withoutRecord);
  });

  // A document another program wrote in another encoding: the read's record names it.
  it.each(["Latin-1", "UTF-16"])("a document in %s is named as not UTF-8 text", (encoding) => {
    expect(sentenceFor("Failed to read file: stream did not contain valid UTF-8", undefined, { cause: "not_utf8", encoding })).toBe(
      `This file is not UTF-8 text: it looks like ${encoding}. Save it as UTF-8 in the program that made it, then open it again.`,
    );
  });

  // A data folder the projects cannot be kept in: the sentence says where it is (the one
  // path shown, since the user chose it or must find it) and why, and what to do.
  it.each([
    ["/home/ada/tolvane/studio", "Not a directory (os error 20)"],
    ["/media/usb/studio", "Read-only file system (os error 30)"],
  ])("a data folder %s that cannot be used is named with why: %s", (path, reason) => {
    expect(sentenceFor(`I/O error: ${reason}`, "io", { cause: "data_folder_unusable", path, reason })).toBe(
      `Tolvane Studio cannot use its data folder ${path}: ${reason}. Free it or point TOLVANE_DATA_DIR at a folder you can write, then start again.`,
    );
  });

  // An error that came with its kind is decided by the kind and its record: the words
  // that would decide a text of its own are not read.
  it.each<[ErrorKind, string, string, string]>([
    ["internal", "Internal error: Network error: Could not resolve host: api.tolvane.test", UNEXPECTED, "A network request failed. Please check your connection and try again."],
    ["internal", "Internal error: model files not found after download", UNEXPECTED, "The model could not be found. Please re-download it."],
    ["internal", "Internal error: Encryption failed: bad key", UNEXPECTED, UNEXPECTED],
    ["not_found", "Not found: Could not reach http://127.0.0.1:8188.", ITEM_NOT_FOUND, COMFY_DOWN],
    ["refused", "Server error 500: busy", GENERIC, "A network request failed. Please check your connection and try again."],
    ["unavailable", "Failed to create cipher: no key", GENERIC, "A security operation failed. Please try again."],
  ])("%s %j is shown as %j, the same words without a kind as %j", (kind, native, sentence, withoutKind) => {
    expect(sentenceFor(native, kind)).toBe(sentence);
    expect(sentenceFor(native)).toBe(withoutKind);
  });

  // The reference recording's checks answer their sentences as invalid input.
  it.each([
    "File is too large (51.2 MB). Maximum is 50 MB.",
    "Not a valid WAV file. Please select a .wav audio file.",
    "Unsupported format (24-bit Int). Please use 16-bit PCM or 32-bit float WAV.",
    "Audio is too short (2.1s). Minimum is 5 seconds.",
    "Audio is too long (16.0s). Maximum is 15 seconds.",
  ])("shows the reference recording's check %j as it is", (native) => {
    expect(sentenceFor(native, "invalid_input")).toBe(native);
  });

  // Work that lacked something names it in its record; the native texts name paths,
  // which the sentence never shows.
  const NO_PLAYER = "No audio player was found. Install PipeWire (pw-play), ALSA (aplay) or PulseAudio (paplay), then try again.";
  const NO_REFERENCE = "This voice's reference audio is missing. Re-record or re-select the reference clip for this speaker, then generate again.";
  it.each<[string, string, string]>([
    // No system player to play a preview, a paragraph or a chat message.
    ["audio_player", "No audio player found (tried /usr/bin/pw-play, /usr/bin/aplay, /usr/bin/paplay)", NO_PLAYER],
    ["audio_player", "No audio player found (tried /home/u/.local/bin/pw-play, /usr/bin/aplay, /usr/bin/paplay)", NO_PLAYER],
    // A cloned voice whose recording is not set, gone, or unreadable.
    ["reference_audio", "Clone voice selected but no reference audio configured for this speaker", NO_REFERENCE],
    ["reference_audio", "Reference audio not found: /home/u/.local/share/tolvane-studio/voices/gone.wav", NO_REFERENCE],
    ["reference_audio", "failed to load reference audio: failed to open WAV file: gone", NO_REFERENCE],
    // The on-device model's files are not on disk after its download.
    ["local_model", "Internal error: model files not found after download", "The model could not be found. Please re-download it."],
    // This platform has no PDF renderer: a retry cannot help, so the writer is told why.
    ["pdf_renderer", "Internal error: PDF export is only supported on macOS and iOS", "PDF export is only supported on macOS and iOS"],
  ])("names the missing %s of %j by the record", (what, native, sentence) => {
    const record = { what };
    expect(sentenceFor(native, "unavailable", record)).toBe(sentence);
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(userMessage(new CommandError(native, "unavailable", record))).toBe(sentence);
    log.mockRestore();
    expect(sentenceFor(native, "unavailable", { what: "something_else" })).toBe(GENERIC);
  });

  // ComfyUI not reached or silent, whatever words the step that failed put around it: the
  // sentence comes from the record.
  it.each<[string, unknown, string]>([
    [
      "Internal error: ComfyUI is unreachable at http://127.0.0.1:8188: Failed to connect to 127.0.0.1 port 8188 after 0 ms: Couldn't connect to server",
      { what: "comfyui", address: "http://127.0.0.1:8188" },
      COMFY_DOWN,
    ],
    ["Internal error: Reference upload to ComfyUI failed: Could not reach http://127.0.0.1:8188: refused", { what: "comfyui", address: "http://127.0.0.1:8188" }, COMFY_DOWN],
    [
      "Internal error: ComfyUI history request failed: No response from http://127.0.0.1:8188 within 30s.",
      { what: "comfyui", address: "http://127.0.0.1:8188", limit_s: 30 },
      "No response from http://127.0.0.1:8188 within 30s.",
    ],
    ["No response from http://gpu.lan:8188 within 0.25s.", { what: "comfyui", address: "http://gpu.lan:8188", limit_s: 0.25 }, "No response from http://gpu.lan:8188 within 0.25s."],
  ])("tells ComfyUI not answering in %j by the record", (native, record, sentence) => {
    expect(sentenceFor(native, "unavailable", record)).toBe(sentence);
  });

  // The cloud service not reached: the sign-in, a cloud request, the chat's reply, a cloud still.
  const NETWORK = "A network request failed. Please check your connection and try again.";
  it.each([
    "Network error: Failed to connect to api.tolvane.test port 443 after 3 ms: Couldn't connect to server",
    "Request timeout after 30000ms",
    "Internal error: Network error: Could not resolve host: api.tolvane.test",
    "Internal error: Cloud image gen timed out after 120s",
  ])("tells the cloud service not reached in %j by the record", (native) => {
    const record = { what: "cloud_service" };
    expect(sentenceFor(native, "unavailable", record)).toBe(NETWORK);
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(userMessage(new CommandError(native, "unavailable", record))).toBe(NETWORK);
    log.mockRestore();
  });

  it("decides by the kind, not by a prefix the text happens to start with", () => {
    expect(sentenceFor("Not found: a shot", "io")).toBe(FILE_FAILED);
    expect(sentenceFor("Name is required", "invalid_input")).toBe("Name is required");
    expect(userMessage("I/O error: x", "not_found")).toBe(ITEM_NOT_FOUND);
  });
});
