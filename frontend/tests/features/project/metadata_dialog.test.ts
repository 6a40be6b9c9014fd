// @vitest-environment happy-dom
// The open file's metadata dialog: its handle and custom fields shown, and edits saved when
// the field is left.
import { act, createElement } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FieldType, MetadataField } from "../../../src/bindings/types";
import { MetadataDialog } from "../../../src/features/project/metadata_dialog";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { answerDialog, shownDialog, watchBrowserDialogs } from "../../support/app_dialogs";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { typeInto } from "../../support/user_actions";

const FILE = "Characters/Elara.md";

const metadataField = (name: string, type: FieldType, value: Partial<MetadataField>): MetadataField => ({
  id: name,
  project_id: "p1",
  file_path: FILE,
  field_name: name,
  field_type: type,
  created_at: "t",
  updated_at: "t",
  ...value,
});

let fake: FakeIpc;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  fake = installFakeIpc()
    .answer("get_file_metadata", () => ({
      metadata: { id: "m1", project_id: "p1", file_path: FILE },
      fields: [
        metadataField("__system_handle__", "string", { value_text: "elara" }),
        metadataField("mood", "string", { value_text: "grim" }),
        metadataField("allies", "list", { value_json: '["bram"]' }),
      ],
    }))
    .answer("get_file_references", () => ({ incoming: [], outgoing: [] }))
    .answer("get_file_handle", () => "elara")
    .answer("get_all_project_handles", () => [
      { handle: "elara", filePath: FILE },
      { handle: "bram", filePath: "Characters/Side/Bram.md" },
    ])
    .answer("validate_handle_unique", () => true)
    .answer("save_file_handle", () => null)
    .answer("save_metadata_field", ({ fieldName }) => metadataField(String(fieldName), "string", {}));
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

watchBrowserDialogs();
const view = renderHarness();

const dialog = () => document.querySelector<HTMLElement>('[role=dialog][aria-label="Metadata - Elara.md"]');

async function leave(element: HTMLElement | null): Promise<void> {
  await act(async () => {
    element?.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
    await settle();
  });
}

describe("the metadata dialog", () => {
  it("shows the file's handle and its own fields, and saves a changed handle and a changed value when their fields are left", async () => {
    await view.render(createElement(MemoryRouter, null, createElement(MetadataDialog, { projectId: "p1", filePath: FILE, fileName: "Elara.md", onClose: () => {} })));
    const shown = dialog();
    expect(shown?.textContent).toContain("File Metadata");
    const handle = shown?.querySelector<HTMLInputElement>("#file-handle") ?? null;
    expect(handle?.value).toBe("elara");
    expect(shown?.textContent).toContain("Unique identifier for this file (letters, numbers, hyphens, underscores)");
    // The handle's own field is the handle editor, never a custom field.
    expect([...(shown?.querySelectorAll("[data-field] dt") ?? [])].map((name) => name.textContent)).toEqual(["mood (string)", "allies (list)"]);
    expect(shown?.querySelector<HTMLInputElement>('input[aria-label="mood"]')?.value).toBe("grim");
    expect(shown?.querySelector('[data-field="allies"] dd')?.textContent).toContain("@bramCharacters/Side");

    await typeInto(handle, "elara-vance");
    await leave(handle);
    expect(shownDialog().message).toBe('Are you sure you want to change the handle from "elara" to "elara-vance"? Any references using @elara will need to be updated manually.');
    await answerDialog("confirm");
    expect(fake.calls.find((call) => call.name === "validate_handle_unique")?.args).toEqual({ projectId: "p1", handle: "elara-vance", currentFilePath: FILE });
    expect(fake.calls.find((call) => call.name === "save_file_handle")?.args).toEqual({ projectId: "p1", filePath: FILE, handle: "elara-vance" });
    expect(fake.callsOf("get_all_project_handles")).toBe(2);

    const mood = shown?.querySelector<HTMLInputElement>('input[aria-label="mood"]') ?? null;
    await typeInto(mood, "hopeful");
    await leave(mood);
    expect(fake.calls.find((call) => call.name === "save_metadata_field")?.args).toEqual({ projectId: "p1", filePath: FILE, fieldName: "mood", fieldType: "string", valueText: "hopeful", valueNumber: null, valueJson: null });
    expect(fake.callsOf("get_file_metadata")).toBe(2);
  });
});
