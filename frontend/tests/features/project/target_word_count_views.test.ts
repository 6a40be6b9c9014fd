// @vitest-environment happy-dom
import { act, createElement, type ReactElement } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Project, ProjectSettings } from "../../../src/bindings/types";
import { ProjectSettingsDialog } from "../../../src/features/project/project_settings_dialog";
import { ProjectSettingsScreen } from "../../../src/features/project/project_settings_screen";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { buttonLabelled, click, typeInto } from "../../support/user_actions";

const PROJECT = { id: "p1", name: "Harbour", created_at: "2026-01-01T00:00:00Z", updated_at: "2026-01-02T00:00:00Z" } as unknown as Project;
const SETTINGS = { project_id: "p1", target_word_count: 80000, created_at: "2026-01-01T00:00:00Z", updated_at: "2026-01-02T00:00:00Z" } as unknown as ProjectSettings;
const REFUSAL = "Enter the target word count as a whole number, such as 80000.";

let fake: FakeIpc;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fake = installFakeIpc()
    .answer("get_project", () => PROJECT)
    .answer("get_project_settings", () => SETTINGS)
    .answer("get_llm_context", () => "")
    .answer("knowledge_stats", () => null)
    .answer("save_project_settings", (args) => ({ ...SETTINGS, target_word_count: (args.input as { targetWordCount: number | null }).targetWordCount }));
});
afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

const view = renderHarness();

const VIEWS: Array<[string, () => ReactElement]> = [
  [
    "the settings screen",
    () =>
      createElement(
        MemoryRouter,
        { initialEntries: ["/project/p1/settings"] },
        createElement(Routes, null, createElement(Route, { path: "/project/:id/settings", element: createElement(ProjectSettingsScreen) })),
      ),
  ],
  ["the settings dialog", () => createElement(MemoryRouter, null, createElement(ProjectSettingsDialog, { projectId: "p1", onClose: () => {}, onDeleted: () => {}, onSaved: () => {} }))],
];

describe.each(VIEWS)("the target word count in %s", (_view, element) => {
  const field = () => document.querySelector<HTMLInputElement>('input[aria-label="Target Word Count"]');
  const edit = async () => {
    await view.render(element());
    await click(buttonLabelled("Edit"));
  };

  it("keeps a count it cannot read, says why and refuses to save it", async () => {
    await edit();
    await typeInto(field(), "eighty thousand");
    expect(field()?.value).toBe("eighty thousand");
    expect(document.body.textContent).toContain(REFUSAL);
    expect(buttonLabelled("Save")?.disabled).toBe(true);
    await click(buttonLabelled("Save"));
    expect(fake.callsOf("save_project_settings")).toBe(0);
  });

  it.each<[string, string, number | null]>([
    ["a grouped count", "90,000", 90000],
    ["an emptied field", "", null],
  ])("saves %s", async (_case, typed, saved) => {
    await edit();
    await typeInto(field(), typed);
    expect(document.body.textContent).not.toContain(REFUSAL);
    await act(async () => {
      buttonLabelled("Save")?.click();
      await settle();
    });
    expect(fake.calls.find((call) => call.name === "save_project_settings")?.args.input).toMatchObject({ targetWordCount: saved });
  });
});
