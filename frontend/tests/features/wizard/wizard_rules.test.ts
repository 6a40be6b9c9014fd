import { describe, expect, it, vi } from "vitest";
import { creationSteps, previewStructure } from "../../../src/features/wizard/project_templates";
import { defaultWizardState, restoreDraft, type WizardState } from "../../../src/features/wizard/wizard_draft";
import { canProceed, reviewText } from "../../../src/features/wizard/wizard_rules";

const state = (patch: Partial<WizardState>): WizardState => ({ ...defaultWizardState(), ...patch });

describe("moving on", () => {
  it.each<[number, Partial<WizardState>, boolean]>([
    [1, {}, true],
    [1, { template: "" }, false],
    [2, { name: "" }, false],
    [2, { name: "   " }, false],
    [2, { name: " Atlas " }, true],
    [3, { name: "" }, true],
    [4, { name: "" }, true],
  ])("step %d with %j: %s", (step, patch, allowed) => {
    expect(canProceed(step, state(patch))).toBe(allowed);
  });
});

describe("the draft", () => {
  it("restores name, template and style over the defaults", () => {
    const restored = restoreDraft(
      JSON.stringify({ name: "Atlas", template: "screenplay", projectType: "screenplay", aiPreferences: { style: "formal" } }),
    );
    expect(restored).toEqual({
      ...defaultWizardState(),
      name: "Atlas",
      template: "screenplay",
      projectType: "screenplay",
      aiPreferences: { enableAutoSuggestions: true, enableTTS: true, enableImageGen: false, style: "formal" },
    });
  });

  it.each<[string, string | null]>([
    ["missing", null],
    ["not JSON", "{oops"],
    ["an array", "[1,2]"],
    ["a number", "42"],
    ["null", "null"],
  ])("falls back to the defaults when %s", (_name, stored) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(restoreDraft(stored)).toEqual(defaultWizardState());
    if (stored !== null) expect(console.error).toHaveBeenCalledWith("Failed to load draft:", expect.anything());
    vi.restoreAllMocks();
  });

  it("keeps the default of each field of the wrong kind and cuts over-long texts", () => {
    const restored = restoreDraft(
      JSON.stringify({
        name: "n".repeat(150),
        description: 7,
        targetWordCount: -3,
        genre: "",
        aiPreferences: { enableTTS: "no", enableImageGen: true },
        pending: { projectId: "p1", name: "x", template: "novel", nodesDone: "2" },
      }),
    );
    expect(restored.name).toHaveLength(100);
    expect(restored.description).toBe("");
    expect(restored.targetWordCount).toBeUndefined();
    expect(restored.genre).toBeUndefined();
    expect(restored.aiPreferences).toEqual({ enableAutoSuggestions: true, enableTTS: true, enableImageGen: true });
    expect(restored.pending).toBeUndefined();
  });
});

describe("the review", () => {
  it.each<[Partial<WizardState>, Partial<ReturnType<typeof reviewText>>]>([
    [
      {},
      { description: "No description", genre: "Not specified", target: "Not set", type: "Novel/Story", template: "Novel template", style: "Not set", tts: "Enabled" },
    ],
    [
      { template: "blank", projectType: "screenplay", targetWordCount: 50000, genre: "Drama" },
      { type: "Screenplay", template: "Blank (no initial structure)", target: "50,000 words", genre: "Drama" },
    ],
    [{ template: "blank", projectType: "blog" }, { type: "Unknown" }],
    [
      { aiPreferences: { enableAutoSuggestions: true, enableTTS: false, enableImageGen: false, style: "technical" } },
      { style: "Technical", tts: "Disabled" },
    ],
  ])("%j", (patch, expected) => {
    expect(reviewText(state(patch))).toMatchObject(expected);
  });
});

describe("starter structures", () => {
  it("creates the screenplay's folders before their files, depth first", () => {
    expect(creationSteps("screenplay")).toEqual([
      { parentPath: null, name: "Act 1", nodeType: "folder" },
      { parentPath: "Act 1", name: "Scene 1.fountain", nodeType: "file" },
      { parentPath: null, name: "Act 2", nodeType: "folder" },
      { parentPath: "Act 2", name: "Act 2.fountain", nodeType: "file" },
      { parentPath: null, name: "Act 3", nodeType: "folder" },
      { parentPath: "Act 3", name: "Act 3.fountain", nodeType: "file" },
      { parentPath: null, name: "Characters", nodeType: "folder" },
      { parentPath: "Characters", name: "Characters.md", nodeType: "file" },
      { parentPath: null, name: "Treatment.md", nodeType: "file" },
    ]);
  });

  it.each<[string, number]>([
    ["blank", 0],
    ["novel", 9],
    ["research", 9],
    ["selfcare", 9],
    ["unknown", 0],
  ])("%s creates %d nodes", (template, count) => expect(creationSteps(template)).toHaveLength(count));

  it("previews the novel for a template it does not know", () => {
    expect(previewStructure("unknown")).toBe(previewStructure("novel"));
  });
});
