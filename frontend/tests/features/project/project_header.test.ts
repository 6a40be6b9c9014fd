// @vitest-environment happy-dom
// The project header's menu: its entries in order and the app-wide ComfyUI settings it opens.
import { act, createElement } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ProjectHeader } from "../../../src/features/project/project_header";
// Loaded here already, so the header's on-demand import of the dialog only has to resolve.
import "../../../src/features/comfy/comfy_settings_modal";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { buttonLabelled, click } from "../../support/user_actions";
import { gpu, settings } from "../comfy/fixtures";

let fake: FakeIpc;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  fake = installFakeIpc()
    .answer("get_project", () => ({ id: "p1", user_id: "u1", name: "The Long Road", created_at: "t", updated_at: "t" }))
    .answer("get_project_settings", () => ({ project_id: "p1", editor_page_width: "medium" }))
    .answer("comfy_get_settings", () => settings())
    .answer("comfy_list_workflows", () => [])
    .answer("comfy_gpu_status", () => gpu())
    .answer("comfy_workflow_push_status", () => ({ ok: true, error: null, entries: [] }));
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

/** The entries of the open top-level menu, a separator as "—", each with its description when it has one. */
function menuEntries(): string[] {
  const menu = document.querySelector("[role=menu]");
  return [...(menu?.children ?? [])].map((entry) => {
    if (entry.getAttribute("role") === "separator") return "—";
    const label = entry.querySelector(".ui-menu__label");
    const description = label?.querySelector(".ui-menu__description")?.textContent;
    const text = label?.firstChild?.textContent ?? "";
    return description === undefined ? text : `${text} (${description})`;
  });
}

const comfyDialog = () => document.querySelector('[role=dialog][aria-label="ComfyUI (beta)"]');

describe("the project header menu", () => {
  it("lists the app-wide ComfyUI settings between Export and the page widths, and opens them in their dialog", async () => {
    await view.render(createElement(MemoryRouter, { initialEntries: ["/project/p1"] }, createElement(ProjectHeader, { projectId: "p1" })));
    await click(view.host.querySelector('button[title="Project Settings"]'));
    expect(menuEntries()).toEqual(["Back to Dashboard", "—", "Project Settings", "Metadata", "—", "Import", "Export", "—", "ComfyUI Settings (app-wide)", "—", "Editor Page Width"]);

    await click([...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent?.startsWith("ComfyUI Settings")));
    // The dialog's code is fetched when it is first opened.
    await vi.waitFor(async () => {
      await act(settle);
      expect(comfyDialog()).not.toBeNull();
    }, { timeout: 5000 });
    expect(comfyDialog()?.textContent).toContain("Render storyboard shots on your own ComfyUI instance instead of Tolvane Cloud. These settings are app-wide — they apply to every project.");
    expect(comfyDialog()?.textContent).toContain("Instance address");
    expect(fake.callsOf("comfy_get_settings")).toBeGreaterThan(0);

    await click(buttonLabelled("Close modal"));
    expect(comfyDialog()).toBeNull();
  });

  it("closes Project Settings on Escape, wherever the focus went", async () => {
    await view.render(createElement(MemoryRouter, { initialEntries: ["/project/p1"] }, createElement(ProjectHeader, { projectId: "p1" })));
    await click(view.host.querySelector('button[title="Project Settings"]'));
    await click([...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent === "Project Settings"));
    const dialog = () => document.querySelector('[role=dialog][aria-label="Project Settings"]');
    expect(dialog()).not.toBeNull();
    (document.activeElement as HTMLElement | null)?.blur();
    await act(async () => {
      document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    expect(dialog()).toBeNull();
  });
});
