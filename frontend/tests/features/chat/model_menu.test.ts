import { describe, expect, it, vi } from "vitest";
import type { MenuItem } from "../../../src/ui/menu";
import type { ModelChoice } from "../../../src/features/chat/model_choices";
import { modelMenuItems, sourcesTooltip, type ModelMenuState } from "../../../src/features/chat/model_menu";

const CHOICES: ModelChoice[] = [
  { id: "on_device", kind: "on_device", label: "Local", baseUrl: null, available: false },
  { id: "cloud", kind: "cloud", label: "Cloud", baseUrl: null, available: true },
];
const BASE: ModelMenuState = { choices: CHOICES, chosen: "cloud", sourcesOn: true, needsSetup: false, statistics: "📚 3 files · 1 conversation" };

function actions() {
  return { choose: vi.fn(), setSourcesOn: vi.fn(), openSetup: vi.fn() };
}

const row = (item: MenuItem) => [item.icon ?? "", item.label ?? "—", item.description ?? "", item.disabled === true ? "disabled" : ""].join("|");

describe("modelMenuItems", () => {
  it("lists the models with the chosen one ticked, then the sources switch", () => {
    expect(modelMenuItems(BASE, actions()).map(row)).toEqual([
      "|MODEL||disabled",
      "|Local|unavailable|",
      "✓|Cloud||",
      "|—||",
      "|CONTEXT||disabled",
      "☑|Project sources|Reads your indexed files and past chats when you send. Off also pauses file indexing and chat-memory saving.|",
      "|📚 3 files · 1 conversation||disabled",
    ]);
  });

  it.each<[string, Partial<ModelMenuState>, string[]]>([
    ["on and set up: the statistics", {}, ["☑|Project sources", "|📚 3 files · 1 conversation"]],
    ["on, statistics not loaded yet: nothing", { statistics: null }, ["☑|Project sources"]],
    ["on without the embedding model: the set-up link", { needsSetup: true }, ["☑|Project sources", "|Embedding model not downloaded — set up in Settings ▸"]],
    ["off: nothing", { sourcesOn: false, needsSetup: true }, ["☐|Project sources"]],
  ])("after the switch, %s", (_, changes, rows) => {
    const items = modelMenuItems({ ...BASE, ...changes }, actions());
    const from = items.findIndex((item) => item.label === "Project sources");
    expect(items.slice(from).map((item) => row(item).split("|").slice(0, 2).join("|"))).toEqual(rows);
  });

  it("routes each row to its action", () => {
    const act = actions();
    const items = modelMenuItems({ ...BASE, needsSetup: true }, act);
    const select = (label: string) => items.find((item) => item.label === label)?.onSelect?.();
    select("Local");
    select("Project sources");
    select("Embedding model not downloaded — set up in Settings ▸");
    expect(act.choose).toHaveBeenCalledWith("on_device");
    expect(act.setSourcesOn).toHaveBeenCalledWith(false);
    expect(act.openSetup).toHaveBeenCalledOnce();
  });
});

describe("the sources switch's tooltip", () => {
  it.each([
    ["on, with the embedding model missing", true, true, false, "Project sources: on, but the embedding model isn't downloaded yet — set it up in Settings › Models. Click to turn sources off."],
    ["on", true, false, false, "Project sources: on. The AI reads your indexed files and past chats when you send. Click to turn off."],
    ["off, with attachments", false, false, false, "Project sources: off. The AI won't read your files, index while you write, or save new chats to chat memory. Attached files (📎) still work. Click to turn on."],
    ["off, without attachments", false, true, true, "Project sources: off. The AI won't read your files, index while you write, or save new chats to chat memory. Click to turn on."],
  ])("says what the switch does when %s", (_name, on, needsSetup, restricted, tooltip) => {
    expect(sourcesTooltip(on, needsSetup, restricted)).toBe(tooltip);
  });
});
