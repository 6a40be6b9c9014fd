import { describe, expect, it } from "vitest";
import type { FileReference, MetadataField } from "../../../src/bindings/types";
import { chosenPath, defaultImportName } from "../../../src/features/files/pdf_import";
import { nextOpenFile, type OpenFile } from "../../../src/features/files/open_file";
import {
  customFields,
  fieldNameError,
  fieldSaveValues,
  handleChangeQuestion,
  handleRuleError,
  listValue,
  referenceLists,
  storageSize,
  type FieldValue,
} from "../../../src/features/project/metadata_rules";

describe("handleRuleError", () => {
  it.each<[string, string | null]>([
    ["Magic Sword", "Handle must contain only letters, numbers, hyphens, and underscores"],
    ["sword!", "Handle must contain only letters, numbers, hyphens, and underscores"],
    ["émile", "Handle must contain only letters, numbers, hyphens, and underscores"],
    ["x".repeat(51), "Handle must be 50 characters or less"],
    ["x".repeat(50), null],
    ["magic-sword_2", null],
  ])("%s", (handle, error) => {
    expect(handleRuleError(handle)).toBe(error);
  });
});

describe("handleChangeQuestion", () => {
  it.each<[string | null, string, string | null]>([
    [null, "hero", null],
    ["hero", "hero", null],
    ["hero", "", 'Are you sure you want to remove the handle "hero"? This action cannot be undone.'],
    ["hero", "villain", 'Are you sure you want to change the handle from "hero" to "villain"? Any references using @hero will need to be updated manually.'],
  ])("from %j to %j", (saved, typed, question) => {
    expect(handleChangeQuestion(saved, typed)).toBe(question);
  });
});

describe("custom fields", () => {
  const field = (field_name: string): MetadataField => ({ id: field_name, project_id: "p1", file_path: "a.md", field_name, field_type: "string", created_at: "", updated_at: "" });

  it("never lists the handle's own field", () => {
    expect(customFields([field("__system_handle__"), field("mood"), field("pov")]).map((f) => f.field_name)).toEqual(["mood", "pov"]);
  });

  it.each<[string, string | null]>([
    ["", "Field name is required"],
    ["  ", "Field name is required"],
    ["point of view", "Field name must contain only letters, numbers, and underscores"],
    ["pov-2", "Field name must contain only letters, numbers, and underscores"],
    ["pov_2", null],
  ])("field name %j", (name, error) => {
    expect(fieldNameError(name)).toBe(error);
  });

  it.each<[string | null, string[]]>([
    ['["hero","mentor"]', ["hero", "mentor"]],
    ['{"hero":1}', []],
    ["not json", []],
    ["[1,\"hero\"]", ["hero"]],
    [null, []],
  ])("list %j holds %j", (json, handles) => {
    expect(listValue(json)).toEqual(handles);
  });

  it.each<[FieldValue, ReturnType<typeof fieldSaveValues>]>([
    [{ type: "string", text: "tense" }, { fieldType: "string", valueText: "tense", valueNumber: null, valueJson: null }],
    [{ type: "number", text: "12.5" }, { fieldType: "number", valueText: null, valueNumber: 12.5, valueJson: null }],
    [{ type: "number", text: "lots" }, { fieldType: "number", valueText: null, valueNumber: 0, valueJson: null }],
    [{ type: "list", handles: ["hero"] }, { fieldType: "list", valueText: null, valueNumber: null, valueJson: '["hero"]' }],
  ])("saving %j", (value, args) => {
    expect(fieldSaveValues(value)).toEqual(args);
  });

  it.each<[number, string]>([
    [0, "0 B"],
    [1023, "1023 B"],
    [1536, "1.5 KB"],
    [5 * 1024 * 1024, "5.0 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(storageSize(bytes)).toBe(text);
  });
});

describe("the references of a file", () => {
  const row = (id: string, source: string, target: string): FileReference => ({ id, project_id: "p1", source_file: source, target_file: target, reference_type: "link", context: `at ${id}`, created_at: "", updated_at: "" });
  const HANDLES = [
    { handle: "Potion", filePath: "notes/potion.md" },
    { handle: "harbour", filePath: "Harbour.md" },
  ];

  it("names the file of a handle, ignoring case, and a path as written", () => {
    const { references } = referenceLists([], [row("r1", "a.md", "potion"), row("r2", "a.md", "notes/ideas.md"), row("r3", "a.md", "nobody")], HANDLES);
    expect(references).toEqual([
      { id: "r1", filePath: "notes/potion.md", context: "at r1" },
      { id: "r2", filePath: "notes/ideas.md", context: "at r2" },
      { id: "r3", filePath: "nobody", context: "at r3" },
    ]);
  });

  it("lists each file once, whether it mentions by path or by handle", () => {
    const { referencedBy, references } = referenceLists([row("r1", "a.md", "Harbour.md"), row("r2", "b.md", "harbour"), row("r3", "a.md", "harbour")], [row("r4", "Harbour.md", "Potion"), row("r5", "Harbour.md", "notes/potion.md")], HANDLES);
    expect(referencedBy.map((entry) => entry.filePath)).toEqual(["a.md", "b.md"]);
    expect(references.map((entry) => [entry.id, entry.filePath])).toEqual([["r4", "notes/potion.md"]]);
  });
});

describe("the open file", () => {
  const open: OpenFile = { projectId: "p1", filePath: "A/b.md", fileName: "b.md", openId: 3 };
  it.each<[string, OpenFile | null, string, unknown, OpenFile | null]>([
    ["a route with state opens its file", null, "/project/p1/file/x", { filePath: "c.md", fileName: "c.md" }, { projectId: "p1", filePath: "c.md", fileName: "c.md", openId: 7 }],
    ["a route naming another file opens it anew", open, "/project/p1/file/x", { filePath: "c.md", fileName: "c.md" }, { projectId: "p1", filePath: "c.md", fileName: "c.md", openId: 7 }],
    ["a route naming the open file keeps its opening", open, "/project/p1/file/y", { filePath: "A/b.md", fileName: "b.md" }, open],
    ["the same file of another project is opened anew", open, "/project/p2/file/x", { filePath: "A/b.md", fileName: "b.md" }, { projectId: "p2", filePath: "A/b.md", fileName: "b.md", openId: 7 }],
    ["the storyboard keeps it", open, "/project/p1/storyboard", null, open],
    ["the project's own path closes it", open, "/project/p1", null, null],
    ["another project's file is not kept", open, "/project/p2/storyboard", null, null],
  ])("%s", (_case, current, path, state, expected) => {
    expect(nextOpenFile(current, path.split("/")[2] ?? "", path, state, 7)).toEqual(expected);
  });
});

describe("PDF import", () => {
  it.each<[unknown, string | null]>([
    ["/home/ada/Book.pdf", "/home/ada/Book.pdf"],
    ["file:///home/ada/My%20Book.PDF", "/home/ada/My Book.PDF"],
    [["/tmp/a.pdf"], "/tmp/a.pdf"],
    [null, null],
  ])("the dialog's %j is the path %j", (answer, path) => {
    expect(chosenPath(answer)).toBe(path);
  });

  it.each<[string, string]>([
    ["/home/ada/My Book.PDF", "My Book"],
    ["/tmp/notes.pdf.pdf", "notes.pdf"],
    ["/tmp/scan", "scan"],
  ])("%s is offered as %s", (path, name) => {
    expect(defaultImportName(path)).toBe(name);
  });
});
