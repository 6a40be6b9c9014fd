// @vitest-environment happy-dom
import type { Editor } from "@tiptap/core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { insertImage } from "../../../src/features/editor/aids/insert_image";
import { ConfirmService } from "../../../src/features/shell/confirm_service";
import { answerDialog, shownDialog, watchBrowserDialogs } from "../../support/app_dialogs";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { headlessEditor } from "./headless_editor";

let editor: Editor | null = null;
let ipc: FakeIpc;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  ipc = installFakeIpc()
    .answer("get_platform", () => "linux")
    .answer("plugin:dialog|open", () => "/home/ada/map.png")
    .answer("copy_image_to_project", () => {
      throw "No space left on device";
    });
});
afterEach(() => {
  editor?.destroy();
  editor = null;
  vi.restoreAllMocks();
});
watchBrowserDialogs();

describe("inserting an image", () => {
  it.each<[string, string | undefined, string]>([
    ["without an open project", undefined, "Cannot insert image: No project is currently open"],
    ["when the copy fails", "p1", "Failed to insert image: Failed to copy image: No space left on device"],
  ])("%s tells so in the app's dialog", async (_case, projectId, message) => {
    editor = await headlessEditor("<p>map</p>");
    const done = insertImage(editor, projectId);
    await settle();
    expect(shownDialog()).toMatchObject({ title: "Image", message, field: null });
    expect(shownDialog().actions.map((action) => action.label)).toEqual(["OK"]);
    await answerDialog("ok");
    await done;
    expect(ConfirmService.current()).toBeNull();
  });

  it("says nothing when no image was picked", async () => {
    ipc.answer("plugin:dialog|open", () => null);
    editor = await headlessEditor("<p>map</p>");
    await insertImage(editor, "p1");
    expect(ConfirmService.current()).toBeNull();
    expect(ipc.callsOf("copy_image_to_project")).toBe(0);
  });
});
