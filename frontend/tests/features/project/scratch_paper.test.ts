import { afterEach, describe, expect, it, vi } from "vitest";
import { EMPTY_SCRATCH_JSON, handleDestination, handleItems, loadScratchPaper, type ScratchLoad } from "../../../src/features/project/scratch_paper";
import { MODE_PANELS } from "../../../src/features/frame/sidebar_prefs";
import { PROJECT_SLOTS } from "../../../src/features/project/project_sidebar";
import { installFakeIpc, recordRejection } from "../../support/fake_ipc";

const STORED_JSON = '{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"idea"}]}]}';

type Answer = (args: Record<string, unknown>) => unknown;
const fails = (message: string): Answer => () => {
  throw message;
};
// The native read of a file that is not there: its text, and the record that says so.
const NO_SUCH_FILE = "Failed to read file: No such file or directory (os error 2)";
const notThere: Answer = () => {
  throw recordRejection(NO_SUCH_FILE, { cause: "no_such_file" });
};

afterEach(() => vi.restoreAllMocks());

describe("loadScratchPaper", () => {
  it.each<{ name: string; read: Answer; save?: Answer; expected: ScratchLoad; creates: boolean; log: string | null }>([
    {
      name: "a paper with a sidecar opens from its JSON",
      read: () => ({ node_id: "n", content: "idea\n", json_content: STORED_JSON, version: 1, has_json: true }),
      expected: { state: "ready", file: { projectId: "p1", filePath: ".scratch.md", content: "idea\n", jsonContent: STORED_JSON } },
      creates: false,
      log: null,
    },
    {
      name: "a paper without a sidecar opens from its markdown",
      read: () => ({ node_id: "n", content: "# Notes\n", json_content: null, version: 1, has_json: false }),
      expected: { state: "ready", file: { projectId: "p1", filePath: ".scratch.md", content: "# Notes\n", jsonContent: null } },
      creates: false,
      log: null,
    },
    {
      name: "a missing paper is created with one empty paragraph",
      read: notThere,
      save: (args) => ({ node_id: "n", content: args.markdownContent, version: 1 }),
      expected: { state: "ready", file: { projectId: "p1", filePath: ".scratch.md", content: "", jsonContent: EMPTY_SCRATCH_JSON } },
      creates: true,
      log: null,
    },
    {
      name: "a read that only says so in its words creates nothing",
      read: fails(NO_SUCH_FILE),
      expected: { state: "error", message: "Something went wrong. Please try again." },
      creates: false,
      log: "Failed to load scratch paper:",
    },
    {
      name: "a paper that cannot be created shows the error",
      read: notThere,
      save: fails("I/O error: read-only file system"),
      expected: { state: "error", message: "A file operation failed. Please try again." },
      creates: true,
      log: "Failed to create scratch paper:",
    },
    {
      name: "any other read failure shows the error and creates nothing",
      read: fails("Invalid input: path escapes the project"),
      expected: { state: "error", message: "path escapes the project" },
      creates: false,
      log: "Failed to load scratch paper:",
    },
  ])("$name", async ({ read, save, expected, creates, log }) => {
    const ipc = installFakeIpc().answer("get_file_content_with_json", read);
    if (save !== undefined) ipc.answer("save_file_with_dual_format", save);
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});

    expect(await loadScratchPaper("p1")).toEqual(expected);

    expect(ipc.calls[0]).toEqual({ name: "get_file_content_with_json", args: { projectId: "p1", filePath: ".scratch.md" } });
    const saves = ipc.calls.filter((call) => call.name === "save_file_with_dual_format");
    expect(saves).toEqual(creates ? [{ name: "save_file_with_dual_format", args: { projectId: "p1", filePath: ".scratch.md", jsonContent: '{"type":"doc","content":[{"type":"paragraph"}]}', markdownContent: "" } }] : []);
    const logged = errors.mock.calls.map((call) => call[0]).filter((first) => first !== "[error]");
    expect(logged).toEqual(log === null ? [] : [log]);
  });
});

describe("scratch paper handles", () => {
  it("offers each handle by name, described by its file, and goes to that file", () => {
    expect(handleItems([{ handle: "mara", filePath: "Characters/Mara Vell.md" }])).toEqual([
      { value: "mara", label: "mara", description: "Characters/Mara Vell.md", filePath: "Characters/Mara Vell.md" },
    ]);
    expect(handleDestination("p 1", "Characters/Mara Vell.md")).toEqual({
      route: "/project/p%201/file/Characters-Mara%20Vell.md",
      state: { filePath: "Characters/Mara Vell.md", fileName: "Mara Vell.md" },
    });
  });

  it("is a panel of the project's right sidebar in the text mode", () => {
    expect(PROJECT_SLOTS.rightPanels?.scratch).toBeDefined();
    expect(MODE_PANELS.text).toContain("scratch");
  });
});
