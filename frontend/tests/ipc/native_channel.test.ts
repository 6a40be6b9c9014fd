import { afterEach, describe, expect, it } from "vitest";
import { getPlatform, listProjects } from "../../src/bindings/commands";
import { CHANNEL_MISSING_TEXT, listen, setNativeChannel } from "../../src/ipc/native_channel";
import { installFakeIpc } from "../support/fake_ipc";

afterEach(() => setNativeChannel(undefined));

describe("generated commands through the layer", () => {
  it("resolves a fallible command's native error text as an error result", async () => {
    installFakeIpc().answer("list_projects", () => {
      throw "Database error: locked";
    });
    expect(await listProjects()).toEqual({ status: "error", error: "Database error: locked" });
  });

  it("resolves a success with its data and sends the camelCase arguments", async () => {
    const fake = installFakeIpc().answer("list_projects", () => [{ id: "p1" }]);
    expect(await listProjects()).toEqual({ status: "ok", data: [{ id: "p1" }] });
    expect(fake.calls).toEqual([{ name: "list_projects", args: {} }]);
  });

  it("reports every command as failing with a clear text when the shell is absent", async () => {
    setNativeChannel(null);
    expect(await listProjects()).toEqual({ status: "error", error: CHANNEL_MISSING_TEXT });
    await expect(getPlatform()).rejects.toBe(CHANNEL_MISSING_TEXT);
    await expect(listen("logit:status", () => {})).rejects.toBe(CHANNEL_MISSING_TEXT);
  });
});

describe("listen", () => {
  it("hands the handler the payload and stops after unlisten", async () => {
    const fake = installFakeIpc();
    const seen: unknown[] = [];
    const off = await listen<unknown>("probe:status", (payload) => seen.push(payload));
    fake.send("probe:status", { status: "ready" });
    off();
    fake.send("probe:status", { status: "idle" });
    expect(seen).toEqual([{ status: "ready" }]);
  });
});
