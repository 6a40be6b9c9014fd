import { afterEach, describe, expect, it } from "vitest";
import { CommandError, createAsset, getPlatform, listProjects, updateFileContent } from "../../src/bindings/commands";
import { emit, listen, setNativeChannel } from "../../src/ipc/native_channel";
import { installFakeIpc, recordRejection, refusalRejection, rejectionWithKind } from "../support/fake_ipc";

afterEach(() => setNativeChannel(undefined));

describe("generated commands through the layer", () => {
  it("resolves a fallible command's native error text as an error result", async () => {
    installFakeIpc().answer("list_projects", () => {
      throw "Database error: locked";
    });
    expect(await listProjects()).toEqual({ status: "error", error: "Database error: locked" });
  });

  it("keeps a native error's kind beside its unchanged text", async () => {
    const text = "Not found: Project 'p1' not found";
    installFakeIpc()
      .answer("list_projects", () => {
        throw rejectionWithKind(text, "not_found");
      })
      .answer("get_platform", () => {
        throw rejectionWithKind(text, "not_found");
      });
    expect(await listProjects()).toStrictEqual({ status: "error", error: text, kind: "not_found" });
    const thrown: unknown = await getPlatform().catch((error: unknown) => error);
    expect(thrown).toBeInstanceOf(CommandError);
    expect(thrown).toMatchObject({ message: text, kind: "not_found" });
    expect(String(thrown)).toBe(text);
  });

  it("keeps a refusal's record beside its kind, in the one answer", async () => {
    const text = "A chat reply is still streaming on gpu-box.";
    const record = { poolHost: "gpu-box", retryable: true };
    installFakeIpc()
      .answer("list_projects", () => {
        throw refusalRejection(text, record);
      })
      .answer("get_platform", () => {
        throw refusalRejection(text, record);
      });
    expect(await listProjects()).toStrictEqual({ status: "error", error: text, kind: "refused", record });
    const thrown: unknown = await getPlatform().catch((error: unknown) => error);
    expect(thrown).toBeInstanceOf(CommandError);
    expect(thrown).toMatchObject({ message: text, kind: "refused", record });
  });

  it("keeps the record of a text that came without a kind", async () => {
    const text = "Failed to read file: No such file or directory (os error 2)";
    const record = { cause: "no_such_file" };
    installFakeIpc()
      .answer("list_projects", () => {
        throw recordRejection(text, record);
      })
      .answer("get_platform", () => {
        throw recordRejection(text, record);
      });
    expect(await listProjects()).toStrictEqual({ status: "error", error: text, record });
    const thrown: unknown = await getPlatform().catch((error: unknown) => error);
    expect(thrown).toBeInstanceOf(CommandError);
    expect(thrown).toMatchObject({ message: text, kind: undefined, record });
    expect(String(thrown)).toBe(text);
  });

  it("resolves a success with its data and sends the camelCase arguments", async () => {
    const fake = installFakeIpc().answer("list_projects", () => [{ id: "p1" }]);
    expect(await listProjects()).toEqual({ status: "ok", data: [{ id: "p1" }] });
    expect(fake.calls).toEqual([{ name: "list_projects", args: {} }]);
  });

  it("reports every command as failing with a clear text when the shell is absent", async () => {
    setNativeChannel(null);
    const missing = "The desktop shell is not connected, so this action cannot run here.";
    expect(await listProjects()).toEqual({ status: "error", error: missing });
    await expect(getPlatform()).rejects.toBe(missing);
    await expect(listen("logit:status", () => {})).rejects.toBe(missing);
  });

  it("sends every string of the arguments as well-formed text", async () => {
    const fake = installFakeIpc()
      .answer("update_file_content", () => ({}))
      .answer("create_asset", () => ({}));
    await updateFileContent("p1", "a.md", "pasted \uD83D here");
    await createAsset({ projectId: "p1", assetType: "character", name: "Ann\uDE00", tags: ["\uD83D\uDE00", "x\uD800"] });
    expect(fake.calls).toEqual([
      { name: "update_file_content", args: { projectId: "p1", filePath: "a.md", content: "pasted \uFFFD here" } },
      {
        name: "create_asset",
        args: { input: { projectId: "p1", assetType: "character", name: "Ann\uFFFD", tags: ["\uD83D\uDE00", "x\uFFFD"] } },
      },
    ]);
  });

  it("sends an event payload as well-formed text", async () => {
    installFakeIpc();
    const seen: unknown[] = [];
    await listen("probe:status", (payload) => seen.push(payload));
    await emit("probe:status", { notes: ["\uDE00x"] });
    expect(seen).toEqual([{ notes: ["\uFFFDx"] }]);
  });
});

describe("listen", () => {
  it("hands the handler the payload and stops after unlisten", async () => {
    const fake = installFakeIpc();
    const seen: unknown[] = [];
    const off = await listen("probe:status", (payload) => seen.push(payload));
    fake.send("probe:status", { status: "ready" });
    off();
    fake.send("probe:status", { status: "idle" });
    expect(seen).toEqual([{ status: "ready" }]);
  });
});
