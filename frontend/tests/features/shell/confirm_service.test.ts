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
