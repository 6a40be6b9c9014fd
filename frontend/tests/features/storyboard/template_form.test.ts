// @vitest-environment happy-dom
import { act, createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TemplateForm } from "../../../src/features/storyboard/template_form";
import { ToastService } from "../../../src/features/shell/toast_service";
import { installFakeIpc, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { enterValue } from "../../support/user_actions";

let fake: FakeIpc;
let fieldChanges: Array<Record<string, string>>;

function render(fields: Record<string, string>, disabled = false) {
  act(() =>
    view.root.render(
      createElement(TemplateForm, {
        kind: "location",
        fields,
        additionalDetails: "",
        onFieldsChange: (next: Record<string, string>) => fieldChanges.push(next),
        onAdditionalDetailsChange: () => {},
        promptPrefix: "oil painting",
        disabled,
      }),
    ),
  );
}

const button = (label: string) => [...view.host.querySelectorAll("button")].find((b) => b.textContent === label || b.getAttribute("aria-label") === label);
const click = (element: Element | undefined) => act(() => void element?.dispatchEvent(new MouseEvent("click", { bubbles: true })));

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(ToastService, "show").mockImplementation(() => "t");
  fake = installFakeIpc().answer("plugin:clipboard-manager|write_text", () => null);
  fieldChanges = [];
});

afterEach(() => {
  vi.useRealTimers();
});

const view = renderHarness();

describe("the template form", () => {
  it("replaces every value with an archetype's defaults and marks it chosen", () => {
    render({ setting: "cave", weather: "rain" });
    click(button("Tavern Interior"));
    expect(fieldChanges[0]).toEqual({
      setting: "tavern",
      era: "medieval",
      time_of_day: "dusk",
      weather: "overcast",
      mood: "cozy",
      notable_features: "heavy oak beams, long communal table, hearth with crackling fire",
      sensory_details: "smell of woodsmoke and ale lingering in the rafters",
    });
    render(fieldChanges[0] ?? {});
    expect(button("Tavern Interior")?.getAttribute("aria-pressed")).toBe("true");
  });

  it("opens only the first section and commits a free field 150 ms after the last keystroke", () => {
    render({});
    expect(button("tavern")).toBeDefined();
    expect(view.host.querySelector('[aria-label="Sensory details"]')).toBeNull();
    click(button("Notable features"));
    const input = view.host.querySelector<HTMLInputElement>('input[aria-label="Sensory details"]');
    act(() => enterValue(input!, "woodsmoke"));
    act(() => void vi.advanceTimersByTime(149));
    expect(fieldChanges).toEqual([]);
    act(() => void vi.advanceTimersByTime(1));
    expect(fieldChanges).toEqual([{ sensory_details: "woodsmoke" }]);
  });

  it("ignores choices while disabled", () => {
    render({}, true);
    expect(button("tavern")).toBeDefined();
    click(button("tavern"));
    click(button("Tavern Interior"));
    expect(fieldChanges).toEqual([]);
  });

  it("previews the prefixed prompt and copies it with a check mark for a while", async () => {
    render({ setting: "tavern" });
    expect(view.host.textContent).toContain("oil painting, tavern, wide-angle framing");
    await act(async () => {
      button("Copy prompt to clipboard")?.dispatchEvent(new MouseEvent("click", { bubbles: true }));
      await settle();
    });
    expect(fake.calls.find((c) => c.name === "plugin:clipboard-manager|write_text")?.args.text).toMatch(/^oil painting, tavern, /);
    expect(button("Copy prompt to clipboard")?.textContent).toBe("✓");
    act(() => void vi.advanceTimersByTime(1200));
    expect(button("Copy prompt to clipboard")?.textContent).not.toBe("✓");
  });
});
