import { afterEach, describe, expect, it } from "vitest";
import { apiPost, statusText } from "../../src/ipc/cloud_request";
import { setNativeChannel } from "../../src/ipc/native_channel";
import { errorKind, errorRecord } from "../../src/features/shell/error_sentences";
import { installFakeIpc, rejectionWithKind } from "../support/fake_ipc";

afterEach(() => setNativeChannel(undefined));

describe("statusText", () => {
  it.each<[number, string]>([
    [200, "OK"],
    [204, "No Content"],
    [402, "Payment Required"],
    [429, "Too Many Requests"],
    [503, "Service Unavailable"],
    [418, ""],
    [504, ""],
  ])("%d reads %j", (status, text) => {
    expect(statusText(status)).toBe(text);
  });
});

describe("apiPost", () => {
  it("sends the body as JSON text and wraps the native answer", async () => {
    const fake = installFakeIpc().answer("api_request", () => ({ status: 201, headers: { "content-type": "application/json" }, body: '{"id":7}' }));
    const response = await apiPost("/v1/account/cancel-deletion", { reason: "x" });
    expect(fake.calls).toEqual([
      { name: "api_request", args: { endpoint: "/v1/account/cancel-deletion", method: "POST", body: '{"reason":"x"}' } },
    ]);
    expect([response.ok, response.status, response.statusText, response.json()]).toEqual([true, 201, "Created", { id: 7 }]);
  });

  it("rejects with the native failure's kind and record when the request could not be made", async () => {
    installFakeIpc().answer("api_request", () => {
      throw rejectionWithKind("Network error: Could not resolve host", "unavailable", { what: "cloud_service" });
    });
    const failure = await apiPost("/v1/account/delete", {}).catch((error: unknown) => error);
    expect([String(failure), errorKind(failure), errorRecord(failure)]).toEqual([
      "Network error: Could not resolve host",
      "unavailable",
      { what: "cloud_service" },
    ]);
  });
});
