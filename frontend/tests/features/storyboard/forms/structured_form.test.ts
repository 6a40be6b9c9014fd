// @vitest-environment happy-dom
import { act, createElement } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import type { EnumOption, FormField, FormSection } from "../../../../src/bindings/types";
import type { Payload } from "../../../../src/features/storyboard/forms/payload_rules";
import { StructuredForm } from "../../../../src/features/storyboard/forms/structured_form";
import { installFakeIpc } from "../../../support/fake_ipc";
import { renderHarness } from "../../../support/render_harness";
import { enterValue } from "../../../support/user_actions";

let changes: Payload[];

const options = (count: number): EnumOption[] => Array.from({ length: count }, (_, i) => ({ value: `o${i}`, label: `Option ${i}`, help: i === 0 ? "The first choice" : null }));
const field = (key: string, kind: FormField["kind"], extra: Partial<FormField> = {}): FormField => ({ key, label: key, help: "", example: "", kind, required: false, lint_rules: [], ...extra });

function render(section: FormSection, values: Payload) {
  act(() => view.root.render(createElement(StructuredForm, { section, values, onChange: (next: Payload) => changes.push(next) })));
}

function type(input: Element | null, text: string) {
  act(() => enterValue(input as HTMLInputElement, text));
}

beforeEach(() => {
  installFakeIpc();
  changes = [];
});

const view = renderHarness();

describe("structured form", () => {
  it.each([
    [6, "chips"],
    [7, "drop-down"],
  ])("an enum with %i options is drawn as %s", (count, drawn) => {
    render({ id: "Character", title: "", blurb: "", fields: [field("mood", { kind: "enum", options: options(count) }, { required: true })] }, { mood: "o0" });
    expect(view.host.querySelectorAll("[role=radio]").length).toBe(drawn === "chips" ? count : 0);
    expect(view.host.querySelectorAll("select option").length).toBe(drawn === "chips" ? 0 : count);
    expect(view.host.textContent).toContain("The first choice");
    expect(view.host.textContent).toContain("mood *");
  });

  it("offers an empty choice in the drop-down of an optional enum", () => {
    render({ id: "Character", title: "", blurb: "", fields: [field("mood", { kind: "enum", options: options(7) }, { required: true }), field("era", { kind: "enum", options: options(7) })] }, {});
    expect(view.host.querySelectorAll("select option").length).toBe(7);
    act(() => view.host.querySelector<HTMLButtonElement>(".sb-form-more")?.click());
    expect([...view.host.querySelectorAll("select")].map((s) => s.options[0]?.textContent)).toEqual(["Option 0", "—"]);
  });

  it("keeps optional fields behind More detail, stores a cleared build as null and writes groups as nested objects", () => {
    const section: FormSection = {
      id: "Character",
      title: "",
      blurb: "Describe the character once.",
      fields: [field("name", { kind: "text" }, { required: true }), field("build", { kind: "text" }), field("distance_signature", { kind: "group", fields: [field("prop", { kind: "text" })] })],
    };
    render(section, { name: "Elara", build: "wiry", distance_signature: { prop: "lamp" } });
    expect(view.host.textContent).toContain("Describe the character once.");
    expect(view.host.querySelectorAll("input")).toHaveLength(1);
    act(() => view.host.querySelector<HTMLButtonElement>(".sb-form-more")?.click());
    expect(view.host.textContent).toContain("at that size only a colour block, an accent and one prop survive.");
    const [, build, prop] = [...view.host.querySelectorAll("input")];
    type(build ?? null, "");
    type(prop ?? null, "");
    expect(changes).toEqual([
      { name: "Elara", build: null, distance_signature: { prop: "lamp" } },
      { name: "Elara", build: "wiry", distance_signature: { prop: null } },
    ]);
  });

  it("adds and removes list rows and toggles list choices", () => {
    const section: FormSection = { id: "Character", title: "", blurb: "", fields: [field("garments", { kind: "text_list", add_label: "Add garment" }, { required: true }), field("traits", { kind: "enum_list", options: options(3) }, { required: true })] };
    render(section, { garments: ["cloak", "boots"], traits: ["o1"] });
    act(() => view.host.querySelector<HTMLButtonElement>("[aria-label='Remove row 1']")?.click());
    act(() => [...view.host.querySelectorAll("button")].find((b) => b.textContent === "Add garment")?.click());
    act(() => [...view.host.querySelectorAll("button")].find((b) => b.textContent === "Option 1")?.click());
    act(() => [...view.host.querySelectorAll("button")].find((b) => b.textContent === "Option 2")?.click());
    expect(changes).toEqual([
      { garments: ["boots"], traits: ["o1"] },
      { garments: ["cloak", "boots", ""], traits: ["o1"] },
      { garments: ["cloak", "boots"], traits: [] },
      { garments: ["cloak", "boots"], traits: ["o1", "o2"] },
    ]);
  });
});
