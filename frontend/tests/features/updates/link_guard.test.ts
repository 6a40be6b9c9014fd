import { describe, expect, it } from "vitest";
import { checkExternalUrl } from "../../../src/features/updates/link_guard";

describe("checkExternalUrl", () => {
  it.each<[string, string, string[] | undefined, string | null]>([
    ["a plain HTTPS link", "https://example.org/a", undefined, null],
    ["plain HTTP", "http://example.org/", undefined, 'protocol "http:" is not https:'],
    ["a user name", "https://bob@example.org/", undefined, "URL contains userinfo credentials"],
    ["a password", "https://:pw@example.org/", undefined, "URL contains userinfo credentials"],
    ["no URL at all", "example.org/page", undefined, "not a parseable absolute URL"],
    ["a subdomain of an allowed wildcard", "https://dl.maker.test/x", ["*.maker.test"], null],
    ["the bare domain of a wildcard", "https://maker.test/x", ["*.maker.test"], 'host "maker.test" is not an expected host'],
    ["a look-alike domain", "https://evilmaker.test/", ["*.maker.test"], 'host "evilmaker.test" is not an expected host'],
    ["an exact allowed host", "https://maker.test/", ["maker.test", "*.maker.test"], null],
  ])("%s", (_case, url, allowed, reason) => {
    const verdict = checkExternalUrl(url, allowed);
    if (reason === null) expect(verdict.ok).toBe(true);
    else expect(verdict).toMatchObject({ ok: false, reason });
  });

  it.each<[string, string]>([
    ["http://example.org/secret?token=abc", "http://example.org (35 chars)"],
    ["nota url", "unparseable (8 chars)"],
  ])("summarises %j without the full link", (url, summary) => {
    expect(checkExternalUrl(url)).toMatchObject({ ok: false, summary });
  });
});
