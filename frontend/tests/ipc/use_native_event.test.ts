// @vitest-environment happy-dom
// A subscription the shell refuses is no quiet console line: the program's log holds it, in
// the same words the page's sentences are chosen from.
import { createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { errorText } from "../../src/features/shell/error_sentences";
import { setNativeChannel } from "../../src/ipc/native_channel";
import { useNativeEvent } from "../../src/ipc/use_native_event";
import { installFakeIpc, type FakeIpc } from "../support/fake_ipc";
import { renderHarness } from "../support/render_harness";

let fake: FakeIpc;
let refusal: unknown;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installFakeIpc();
  fake.listen = () => Promise.reject(refusal);
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const view = renderHarness();

function Follower() {
  useNativeEvent("document-file-changed", "FileChanges", () => {});
  return null;
}

describe("a failed listen", () => {
  it.each<[string, unknown, string]>([
    ["the shell's text", "No watcher is free", "No watcher is free"],
    ["an error", new Error("The channel is closed"), "The channel is closed"],
    ["a plain object", { code: "EMFILE", limit: 1024 }, '{"code":"EMFILE","limit":1024}'],
    ["nothing", undefined, "undefined"],
  ])("is written to the program's log: %s", async (_case, thrown, text) => {
    refusal = thrown;
    await view.render(createElement(Follower));
    expect(fake.logged).toEqual([{ level: "error", text: `[FileChanges] failed to listen to document-file-changed: ${text}` }]);
    // The log's words for a thrown value are the ones the page chooses its sentence from.
    expect(errorText(thrown)).toBe(text);
  });
});
