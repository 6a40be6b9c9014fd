// @vitest-environment happy-dom
import { act, createElement } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { HandleEditor } from "../../../src/features/project/handle_editor";
import { answerDialog, shownDialog, watchBrowserDialogs } from "../../support/app_dialogs";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { typeInto } from "../../support/user_actions";

let ipc: FakeIpc;
beforeEach(() => {
  ipc = installFakeIpc()
    .answer("get_file_handle", () => "hero")
    .answer("validate_handle_unique", () => true)
    .answer("save_file_handle", () => null)
    .answer("delete_file_handle", () => null);
});
watchBrowserDialogs();
const view = renderHarness();

const WRITES = new Set(["save_file_handle", "delete_file_handle"]);
const CHANGE = 'Are you sure you want to change the handle from "hero" to "villain"? Any references using @hero will need to be updated manually.';
const REMOVE = 'Are you sure you want to remove the handle "hero"? This action cannot be undone.';

describe("changing a saved handle", () => {
  it.each<[string, string, string, string, string[], string]>([
    ["a new handle, confirmed, is saved", "villain", "confirm", CHANGE, ["save_file_handle"], "villain"],
    ["a new handle, cancelled, goes back to the saved one", "villain", "cancel", CHANGE, [], "hero"],
    ["an emptied field, confirmed, removes the handle", "", "confirm", REMOVE, ["delete_file_handle"], ""],
    ["an emptied field, cancelled, keeps the handle", "", "cancel", REMOVE, [], "hero"],
  ])("%s, asked in the app's dialog", async (_case, typed, action, question, writes, shown) => {
    await view.render(createElement(HandleEditor, { projectId: "p1", filePath: "hero.md", onChanged: () => undefined }));
    const field = view.host.querySelector<HTMLInputElement>("#file-handle");
    if (field === null) throw new Error("no handle field");
    await typeInto(field, typed);
    await act(async () => {
      field.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
      await settle();
    });
    expect(shownDialog()).toMatchObject({ title: "Handle", message: question });
    await answerDialog(action);
    expect(ipc.calls.map((call) => call.name).filter((name) => WRITES.has(name))).toEqual(writes);
    expect(field.value).toBe(shown);
  });
});
