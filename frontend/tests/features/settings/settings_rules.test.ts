import { describe, expect, it } from "vitest";
import { failureText } from "../../../src/features/settings/account_deletion";
import { initialTab } from "../../../src/features/settings/settings_tabs";
import { toCloudResponse } from "../../../src/ipc/cloud_request";

describe("initialTab", () => {
  it.each<[string | null, string]>([
    [null, "general"],
    ["general", "general"],
    ["models", "models"],
    ["other", "general"],
    ["", "general"],
  ])("?tab=%j opens %s", (query, tab) => expect(initialTab(query)).toBe(tab));
});

describe("account deletion failures", () => {
  it.each<[number, string, string]>([
    [500, "", "Request failed (500)"],
    [500, "<html>oops</html>", "Request failed (500)"],
    [409, '{"error":{"message":"Deletion already scheduled"}}', "Deletion already scheduled"],
    [400, '{"error":{"message":""}}', "Request failed (400)"],
    [403, '{"error":"forbidden"}', "Request failed (403)"],
    [422, "null", "Request failed (422)"],
  ])("status %d with body %j", (status, body, text) => {
    expect(failureText(toCloudResponse({ status, headers: {}, body }))).toBe(text);
  });
});
