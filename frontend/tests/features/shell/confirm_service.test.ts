import { describe, expect, it } from "vitest";
import { actionsFor, ConfirmQueue } from "../../../src/features/shell/confirm_service";

describe("actionsFor", () => {
  it.each<[string, Parameters<typeof actionsFor>[0], string[], string]>([
    ["defaults", { title: "t", message: "m" }, ["Cancel", "Confirm"], "primary"],
    ["own labels", { title: "t", message: "m", cancelLabel: "Keep", confirmLabel: "Delete", confirmVariant: "danger" }, ["Keep", "Delete"], "danger"],
  ])("%s", (_case, options, labels, confirmVariant) => {
    const actions = actionsFor(options);
    expect(actions.map((a) => a.label)).toEqual(labels);
    expect(actions.map((a) => a.id)).toEqual(["cancel", "confirm"]);
    expect(actions[1]?.variant).toBe(confirmVariant);
  });

  it("keeps explicit actions in order", () => {
    const actions = [
      { id: "a", label: "A", variant: "ghost" as const },
      { id: "b", label: "B", variant: "primary" as const },
    ];
    expect(actionsFor({ title: "t", message: "m", actions })).toBe(actions);
  });
});

describe("ConfirmQueue", () => {
  it("shows two requests one after the other in request order", async () => {
    const queue = new ConfirmQueue();
    const first = queue.confirm({ title: "first", message: "" });
    const second = queue.ask({ title: "second", message: "" });
    expect(queue.current()?.title).toBe("first");
    queue.respond(queue.current()?.id ?? "", "confirm");
    expect(queue.current()?.title).toBe("second");
    queue.dismiss(queue.current()?.id ?? "");
    expect(queue.current()).toBeNull();
    expect(await first).toBe(true);
    expect(await second).toBeNull();
  });

  it("confirm is false for any action but confirm", async () => {
    const queue = new ConfirmQueue();
    const answer = queue.confirm({ title: "t", message: "" });
    queue.respond(queue.current()?.id ?? "", "cancel");
    expect(await answer).toBe(false);
  });
});

describe("ConfirmQueue.prompt", () => {
  it.each<[string, (queue: ConfirmQueue, id: string) => void, string | null]>([
    ["OK gives the field's text", (queue, id) => queue.respond(id, "confirm", "https://example.org"), "https://example.org"],
    ["OK with an empty field gives the empty text", (queue, id) => queue.respond(id, "confirm", ""), ""],
    ["Cancel gives nothing", (queue, id) => queue.respond(id, "cancel", "typed"), null],
    ["closing gives nothing", (queue, id) => queue.dismiss(id), null],
  ])("%s", async (_case, close, expected) => {
    const queue = new ConfirmQueue();
    const answer = queue.prompt("Link", "Enter URL:", "https://old.example");
    const request = queue.current();
    expect(request?.field).toEqual({ label: "Enter URL:", value: "https://old.example" });
    expect(request?.actions.map((a) => a.label)).toEqual(["Cancel", "OK"]);
    close(queue, request?.id ?? "");
    expect(await answer).toBe(expected);
  });

  it("a confirmation has no field", () => {
    const queue = new ConfirmQueue();
    void queue.confirm({ title: "t", message: "m" });
    expect(queue.current()?.field).toBeNull();
  });
});
