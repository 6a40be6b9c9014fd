import { describe, expect, it } from "vitest";
import { PanelStore } from "../../../src/features/comfy/panel_store";

// A card whose answers the test hands in by hand.
class Card extends PanelStore<{ text: string; count: number }> {
  constructor() {
    super("Card", { text: "", count: 0 });
  }

  async open(): Promise<void> {
    this.revive();
  }

  answer(text: string): void {
    this.set({ text });
  }
}

function watched(): { card: Card; heard: () => number; leave: () => void } {
  const card = new Card();
  let count = 0;
  const leave = card.subscribe(() => (count += 1));
  return { card, heard: () => count, leave };
}

describe("PanelStore", () => {
  it("replaces the snapshot on each change, keeping the other fields, and tells each listener", () => {
    const { card, heard } = watched();
    const before = card.getSnapshot();
    card.answer("ready");
    expect(card.getSnapshot()).not.toBe(before);
    expect(card.getSnapshot()).toEqual({ text: "ready", count: 0 });
    expect(heard()).toBe(1);
  });

  it("drops answers after dispose until it is opened again", async () => {
    const { card, heard } = watched();
    card.dispose();
    card.answer("late");
    expect([card.getSnapshot().text, heard()]).toEqual(["", 0]);
    await card.open();
    card.answer("again");
    expect([card.getSnapshot().text, heard()]).toEqual(["again", 1]);
  });

  it("stops telling a listener that left", () => {
    const { card, heard, leave } = watched();
    leave();
    card.answer("unheard");
    expect([card.getSnapshot().text, heard()]).toEqual(["unheard", 0]);
  });
});
