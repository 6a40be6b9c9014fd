import { describe, expect, it } from "vitest";
import { BLANK_TEMPLATE } from "../../../src/features/wizard/project_templates";
import { defaultWizardState, DESCRIPTION_MAX, NAME_MAX, type WizardState } from "../../../src/features/wizard/wizard_draft";
import { withDescription, withGenre, withName, withTargetText, withTemplate, type WizardUpdate } from "../../../src/features/wizard/wizard_edits";

const draft = (change: Partial<WizardState> = {}): WizardState => ({ ...defaultWizardState(), ...change });

describe("the wizard's edits to its draft", () => {
  it.each<[string, WizardUpdate, WizardState, WizardState]>([
    ["clips the name to its limit", withName("n".repeat(NAME_MAX + 5)), draft(), draft({ name: "n".repeat(NAME_MAX) })],
    ["clips the description to its limit", withDescription("d".repeat(DESCRIPTION_MAX + 1)), draft(), draft({ description: "d".repeat(DESCRIPTION_MAX) })],
    ["sets a genre", withGenre("Fantasy"), draft(), draft({ genre: "Fantasy" })],
    ["clears the genre with the empty choice", withGenre(""), draft({ genre: "Fantasy" }), draft()],
    ["reads a typed target", withTargetText("50000"), draft(), draft({ targetWordCount: 50000 })],
    ["clears the target for a negative number", withTargetText("-5"), draft({ targetWordCount: 1000 }), draft()],
    ["clears the target for an emptied field", withTargetText(""), draft({ targetWordCount: 1000 }), draft()],
    ["keeps the project type for the blank template", withTemplate(BLANK_TEMPLATE), draft({ projectType: "screenplay" }), draft({ template: BLANK_TEMPLATE, projectType: "screenplay" })],
    ["sets the project type with any other template", withTemplate("novel"), draft({ projectType: "screenplay" }), draft({ template: "novel", projectType: "novel" })],
  ])("%s", (_name, update, before, after) => {
    expect(update(before)).toStrictEqual(after);
  });
});
