// @vitest-environment happy-dom
// The PDF import dialog while the native side reads the file: busy until the
// answer comes, then the new document opens and the dialog closes; a refusal is
// told by the kind it came with.
import { act, createElement } from "react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, expect, it } from "vitest";
import { PdfImportDialog } from "../../../src/features/files/pdf_import_dialog";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { buttonLabelled } from "../../support/user_actions";

let fake: FakeIpc;
let finish: (path: string) => void;
let closed: number;

beforeEach(() => {
  closed = 0;
  fake = installFakeIpc().answer("import_pdf_to_markdown", () => new Promise((resolve) => (finish = resolve)));
});

afterEach(() => setNativeChannel(undefined));

const view = renderHarness();

it("stays busy while the import runs and closes on its answer", async () => {
  const dialog = createElement(PdfImportDialog, { projectId: "p1", sourcePath: "/home/ana/Harbour.pdf", onClose: () => (closed += 1) });
  await view.render(createElement(MemoryRouter, null, dialog));
  await act(async () => {
    buttonLabelled("Import")!.click();
    await settle();
  });
  expect(fake.calls).toEqual([{ name: "import_pdf_to_markdown", args: { projectId: "p1", sourcePath: "/home/ana/Harbour.pdf", destinationName: "Harbour" } }]);
  expect(buttonLabelled("Importing...")?.disabled).toBe(true);
  expect(buttonLabelled("Cancel")?.disabled).toBe(true);
  expect(closed).toBe(0);

  await act(async () => {
    finish("Harbour.md");
    await settle();
  });
  expect(closed).toBe(1);
});

it.each<[string, Error, string]>([
  ["a file the writer chose that is no PDF", rejectionWithKind("File must be a PDF (.pdf extension)", "invalid_input"), "Failed to import PDF: File must be a PDF (.pdf extension)"],
  [
    "a document locked by a password",
    rejectionWithKind("Failed to extract text from PDF: the document is protected by a password", "invalid_input"),
    "Failed to import PDF: Failed to extract text from PDF: the document is protected by a password",
  ],
  [
    "a full disk",
    rejectionWithKind("Failed to write markdown file: No space left on device (os error 28)", "io", { cause: "disk_full" }),
    "The disk is full. Free up some space on it, then try again.",
  ],
  ["a source that is gone, whose path is never shown", rejectionWithKind("Source PDF file does not exist at path: /home/ana/Harbour.pdf", "not_found"), "Something went wrong. Please try again."],
])("says what went wrong for %s", async (_name, refusal, sentence) => {
  fake.answer("import_pdf_to_markdown", () => {
    throw refusal;
  });
  const dialog = createElement(PdfImportDialog, { projectId: "p1", sourcePath: "/home/ana/Harbour.pdf", onClose: () => (closed += 1) });
  await view.render(createElement(MemoryRouter, null, dialog));
  await act(async () => {
    buttonLabelled("Import")!.click();
    await settle();
  });
  expect(document.body.textContent).toContain(sentence);
  expect(closed).toBe(0);
});
