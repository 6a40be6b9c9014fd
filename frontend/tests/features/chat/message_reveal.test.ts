import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChatMessage } from "../../../src/bindings/types";
import { MessageReveal, planReveal } from "../../../src/features/chat/message_reveal";
import { message } from "./fixtures";

// "u1" is a saved user message, "a1" a reply, "temp-1" an optimistic user message.
function list(...ids: string[]): ChatMessage[] {
  return ids.map((id) => message(id, id.startsWith("a") ? "assistant" : "user", `text of ${id}`));
}

describe("planReveal", () => {
  it.each<[string, string[], string[], string[], string[]]>([
    ["one message on the first load waits", [], ["u1"], [], ["u1"]],
    ["a first load of two shows together", [], ["u1", "a1"], ["u1", "a1"], []],
    ["one new message waits", ["u1"], ["u1", "a1"], [], ["a1"]],
    ["two new messages wait in order", ["u1"], ["u1", "u2", "a2"], [], ["u2", "a2"]],
    ["three new messages show together", ["u1"], ["u1", "u2", "a2", "u3"], ["u2", "a2", "u3"], []],
    ["the saved message of an optimistic one shows at once, its reply waits", ["u1", "temp-1"], ["u1", "u2", "a2"], ["u2"], ["a2"]],
    ["the same in a conversation's first exchange", ["temp-1"], ["u2", "a2"], ["u2"], ["a2"]],
    ["an optimistic message still shown replaces nothing", ["temp-1"], ["temp-1", "u2"], [], ["u2"]],
    ["an optimistic message that left is no reply", ["temp-1"], ["a2"], [], ["a2"]],
    ["a removal shows nothing", ["u1", "temp-1"], ["u1"], [], []],
  ])("%s", (_, previous, next, atOnce, queued) => {
    expect(planReveal(list(...previous), list(...next))).toEqual({ atOnce, queued });
  });
});

describe("MessageReveal", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("reveals each queued message 300 ms after it is queued, with 200 ms before the next", () => {
    const reveal = new MessageReveal();
    const seen: string[] = [];
    reveal.subscribe(() => seen.push([...reveal.getSnapshot()].map(([id, stage]) => `${id}:${stage}`).join(" ")));
    reveal.update(list("u1", "a1"));
    reveal.update(list("u1", "a1", "u2", "a2"));
    expect(seen).toEqual(["u2:waiting a2:waiting"]);
    vi.advanceTimersByTime(299);
    expect(seen).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(seen.at(-1)).toBe("u2:revealed a2:waiting");
    vi.advanceTimersByTime(200 + 300 - 1);
    expect(seen).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(seen.at(-1)).toBe("u2:revealed a2:revealed");
  });

  it("drops a waiting message that leaves the list and resumes after a stop", () => {
    const reveal = new MessageReveal();
    reveal.update(list("u1", "a1"));
    reveal.update(list("u1", "a1", "temp-1", "u2"));
    const current = list("u1", "a1", "u2");
    reveal.update(current);
    expect([...reveal.getSnapshot()]).toEqual([["u2", "waiting"]]);
    reveal.stop();
    vi.advanceTimersByTime(3000);
    expect(reveal.getSnapshot().get("u2")).toBe("waiting");
    // The same list again, as a remount hands it over, starts the queue where it stopped.
    reveal.update(current);
    vi.advanceTimersByTime(299);
    expect(reveal.getSnapshot().get("u2")).toBe("waiting");
    vi.advanceTimersByTime(1);
    expect(reveal.getSnapshot().get("u2")).toBe("revealed");
  });
});
