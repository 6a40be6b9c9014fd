import { afterEach, describe, expect, it, vi } from "vitest";
import { ToastService } from "../../../src/features/shell/toast_service";
import { openExternalUrl } from "../../../src/features/updates/open_external_url";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc } from "../../support/fake_ipc";

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

describe("openExternalUrl", () => {
  it("opens an accepted link through the opener", async () => {
    const fake = installFakeIpc().answer("plugin:opener|open_url", () => null);
    expect(await openExternalUrl("https://dl.maker.test/get", { allowedHosts: ["*.maker.test"] })).toBe(true);
    expect(fake.calls).toEqual([{ name: "plugin:opener|open_url", args: { url: "https://dl.maker.test/get" } }]);
  });

  it("refuses a link, logs only its summary and shows the toast", async () => {
    const fake = installFakeIpc();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const toasts: string[] = [];
    const off = ToastService.on("show", (toast) => toasts.push(toast.message));
    expect(await openExternalUrl("http://maker.test/a?token=secret")).toBe(false);
    off();
    expect(fake.calls).toEqual([]);
    expect(warn).toHaveBeenCalledWith('[external-url] blocked: protocol "http:" is not https: — http://maker.test (32 chars)');
    expect(toasts).toEqual(["Blocked an unexpected external link."]);
  });
});
