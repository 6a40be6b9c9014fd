import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFromWizard } from "../../../src/features/wizard/create_project_flow";
import { defaultWizardState, type PendingCreation, type WizardState } from "../../../src/features/wizard/wizard_draft";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, rejectionWithKind, type FakeIpc } from "../../support/fake_ipc";

let fake: FakeIpc;
let projects: number;

beforeEach(() => {
  projects = 0;
  fake = installFakeIpc()
    .answer("create_project", ({ name, userId }) => {
      projects += 1;
      return { id: `p${projects}`, user_id: userId, name, created_at: "t", updated_at: "t" };
    })
    .answer("create_tree_node", ({ name, nodeType }) => ({ id: "n", name, node_type: nodeType }))
    .answer("update_project", ({ projectId, name }) => ({ id: projectId, name }))
    .answer("save_project_settings", ({ input }) => input);
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const wizard = (patch: Partial<WizardState>): WizardState => ({ ...defaultWizardState(), name: "  Atlas ", ...patch });

/** Runs the creation the way the dialog does: each recorded step lands in the next try's state. */
async function attempt(state: WizardState) {
  let latest = state;
  const outcome = await createFromWizard(state, "u1", (pending: PendingCreation) => {
    latest = { ...latest, pending };
  });
  return { outcome, state: latest };
}

const nodeCalls = () => fake.calls.filter((call) => call.name === "create_tree_node").map((call) => call.args);

describe("creating a project", () => {
  it("creates the project with the trimmed name, its structure, then its settings", async () => {
    const { outcome } = await attempt(wizard({ template: "screenplay", projectType: "screenplay" }));
    expect(outcome).toEqual({ ok: true, projectId: "p1" });
    expect(fake.calls[0]).toEqual({ name: "create_project", args: { name: "Atlas", userId: "u1" } });
    expect(nodeCalls()[1]).toEqual({ projectId: "p1", parentPath: "Act 1", name: "Scene 1.fountain", nodeType: "file" });
    expect(fake.calls.at(-1)?.name).toBe("save_project_settings");
  });

  it("saves a blank screenplay with no files", async () => {
    await attempt(
      wizard({ template: "blank", projectType: "screenplay", description: "  ", targetWordCount: 0, genre: "Drama" }),
    );
    expect(nodeCalls()).toEqual([]);
    const input = fake.calls.find((call) => call.name === "save_project_settings")?.args.input;
    expect(input).toMatchObject({
      projectId: "p1",
      projectType: "screenplay",
      template: "blank",
      description: null,
      targetWordCount: null,
      genre: "Drama",
      aiModel: null,
      aiStyle: null,
      enableAutoSuggestions: true,
      enableTts: true,
      enableImageGen: false,
    });
  });

  it.each<[string, () => never, string]>([
    ["a native text", () => { throw "Database error: disk full"; }, "Something went wrong saving your data. Please try again."],
    ["an empty text", () => { throw ""; }, "Failed to create project. Please try again."],
    // Told by the kind it came with, not by how its text begins.
    ["a kind", () => { throw rejectionWithKind("disk full", "database"); }, "Something went wrong saving your data. Please try again."],
    // A full disk is told by the record beside the kind.
    [
      "a record",
      () => { throw rejectionWithKind("I/O error: os error 28", "io", { cause: "disk_full" }); },
      "The disk is full. Free up some space on it, then try again.",
    ],
  ])("shows the sentence for %s", async (_name, fail, message) => {
    fake.answer("save_project_settings", fail);
    const { outcome } = await attempt(wizard({ template: "blank" }));
    expect(outcome).toEqual({ ok: false, message });
    expect(console.error).toHaveBeenCalledWith("Failed to create project:", expect.anything());
  });
});

describe("trying again after a failure", () => {
  it("carries on with the project already made, from the node that failed", async () => {
    let failNext = true;
    fake.answer("create_tree_node", ({ name }) => {
      if (name === "World.md" && failNext) {
        failNext = false;
        throw "I/O error: no space left on device";
      }
      return { id: "n", name };
    });
    const first = await attempt(wizard({}));
    expect(first.outcome).toEqual({ ok: false, message: "The disk is full. Free up some space on it, then try again." });
    expect(console.error).toHaveBeenCalledWith("Error creating node World.md:", "I/O error: no space left on device");
    expect(first.state.pending).toEqual({ projectId: "p1", name: "Atlas", template: "novel", nodesDone: 3 });

    const second = await attempt(first.state);
    expect(second.outcome).toEqual({ ok: true, projectId: "p1" });
    expect(fake.callsOf("create_project")).toBe(1);
    // World.md is asked for twice (the failure, then the retry); nothing else is repeated.
    expect(nodeCalls().map((args) => args.name)).toEqual([
      "Characters",
      "Characters.md",
      "World",
      "World.md",
      "World.md",
      "Chapters",
      "Chapter 1.md",
      "Research",
      "Research.md",
      "Outline.md",
    ]);
  });

  it("resumes when the settings failed, saving them once more and nothing else", async () => {
    let failures = 1;
    fake.answer("save_project_settings", ({ input }) => {
      if (failures-- > 0) throw "Database error: locked";
      return input;
    });
    const first = await attempt(wizard({ template: "research", projectType: "research" }));
    expect(first.outcome.ok).toBe(false);
    const second = await attempt(first.state);
    expect(second.outcome).toEqual({ ok: true, projectId: "p1" });
    expect([fake.callsOf("create_project"), fake.callsOf("create_tree_node"), fake.callsOf("save_project_settings")]).toEqual([1, 9, 2]);
  });

  it("renames the made project when the name changed before trying again", async () => {
    const pending: PendingCreation = { projectId: "p7", name: "Atlas", template: "blank", nodesDone: 0 };
    const { outcome } = await attempt(wizard({ name: "Atlas II", template: "blank", pending }));
    expect(outcome).toEqual({ ok: true, projectId: "p7" });
    expect(fake.callsOf("create_project")).toBe(0);
    expect(fake.calls[0]).toEqual({ name: "update_project", args: { projectId: "p7", name: "Atlas II" } });
  });

  it("starts the new template's structure when the template changed", async () => {
    const pending: PendingCreation = { projectId: "p7", name: "Atlas", template: "novel", nodesDone: 4 };
    await attempt(wizard({ template: "selfcare", projectType: "selfcare", pending }));
    expect(nodeCalls()[0]).toMatchObject({ projectId: "p7", parentPath: null, name: "Meditation" });
    expect(fake.callsOf("create_tree_node")).toBe(9);
  });
});
