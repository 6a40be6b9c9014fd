import { describe, expect, it } from "vitest";
import { CommandError, type ErrorKind } from "../../../src/bindings/commands";
import type { User } from "../../../src/bindings/types";
import { toAccountUser } from "../../../src/features/account/account_user";
import { AuthError, classifyAuthError, loginErrorLine, toAuthError, type AuthErrorKind } from "../../../src/features/account/auth_error";
import { requestFailureMessage } from "../../../src/features/account/cancel_deletion";
import { deletionNotice } from "../../../src/features/account/deletion_notice";

describe("toAccountUser", () => {
  it.each<[string, User, { email: string; name: string; pending_deletion: string | null }]>([
    ["keeps a given name", { id: "u1", email: "ada@example.com", name: "Ada", pending_deletion: null }, { email: "ada@example.com", name: "Ada", pending_deletion: null }],
    ["names a nameless user after the e-mail", { id: "u1", email: "ada.l@example.com", name: null }, { email: "ada.l@example.com", name: "ada.l", pending_deletion: null }],
    ["treats an empty name as none", { id: "u1", email: "a@b@example.com", name: "" }, { email: "a@b@example.com", name: "a", pending_deletion: null }],
    ["leaves both empty without an e-mail", { id: "u1", email: null, name: null }, { email: "", name: "", pending_deletion: null }],
    ["keeps the deletion date", { id: "u1", email: "a@x.io", name: "A", pending_deletion: "2031-03-04T00:00:00Z" }, { email: "a@x.io", name: "A", pending_deletion: "2031-03-04T00:00:00Z" }],
    ["treats an empty deletion date as none", { id: "u1", email: "a@x.io", name: "A", pending_deletion: "" }, { email: "a@x.io", name: "A", pending_deletion: null }],
  ])("%s", (_case, user, expected) => {
    expect(toAccountUser(user)).toEqual({ id: "u1", ...expected });
  });
});

describe("classifyAuthError", () => {
  const UNREACHED: [ErrorKind, unknown] = ["unavailable", { what: "cloud_service" }];
  it.each<[string, [ErrorKind, unknown] | [], AuthErrorKind]>([
    // The cloud service not reached, told by the failure's kind.
    ["Network error: connection refused", UNREACHED, "network"],
    ["Request timeout after 30000ms", UNREACHED, "network"],
    ["Network error: too many requests", UNREACHED, "network"],
    ["Network error: connection refused", ["unavailable", { what: "audio_player" }], "server"],
    // The cloud's refusals, told by its words.
    ["Rate limit exceeded", [], "rate-limited"],
    ["server said: Too Many Requests", [], "rate-limited"],
    ["Invalid login credentials", [], "invalid-credentials"],
    ["invalid credentials", [], "invalid-credentials"],
    ["Authentication required", [], "invalid-credentials"],
    ["Maintenance", [], "server"],
    ["command `auth_login` failed unexpectedly", [], "server"],
    ["", [], "server"],
  ])("%j with %j is %s", (message, [errorKind, record], kind) => {
    expect(classifyAuthError(message, errorKind, record)).toBe(kind);
    expect(new AuthError(message, errorKind, record)).toMatchObject({ message, kind });
  });
});

describe("loginErrorLine", () => {
  it.each<[AuthError, string]>([
    [new AuthError("Invalid login credentials"), "Incorrect email or password. Please try again."],
    [new AuthError("Network error: dns", "unavailable", { what: "cloud_service" }), "Can't reach the server. Please check your internet connection and try again."],
    [new AuthError("429 Too Many Requests"), "Too many login attempts. Please wait a moment and try again."],
    [new AuthError("command `auth_login` failed unexpectedly"), "Something went wrong: command `auth_login` failed unexpectedly"],
  ])("%j shows %j", (error, line) => {
    expect(loginErrorLine(error)).toBe(line);
  });

  it.each<[string, unknown, string]>([
    ["an AuthError as it is", new AuthError("Rate limit"), "rate-limited"],
    ["a native failure by its kind", new CommandError("Network error: down", "unavailable", { what: "cloud_service" }), "network"],
    ["an Error by its message", new Error("Too many requests"), "rate-limited"],
    ["a thrown string", "invalid credentials", "invalid-credentials"],
  ])("takes %s", (_case, thrown, kind) => {
    expect(toAuthError(thrown).kind).toBe(kind);
  });
});

describe("requestFailureMessage", () => {
  it.each<[string, number, string, string]>([
    ["the server's message", 409, '{"error":{"message":"Deletion already cancelled"}}', "Deletion already cancelled"],
    ["a body that is not JSON", 502, "<html>Bad Gateway</html>", "Request failed (502)"],
    ["an error without a message", 400, '{"error":{"code":"x"}}', "Request failed (400)"],
    ["an error that is a string", 400, '{"error":"nope"}', "Request failed (400)"],
    ["an empty message", 500, '{"error":{"message":""}}', "Request failed (500)"],
    ["a JSON null body", 500, "null", "Request failed (500)"],
  ])("%s", (_case, status, body, message) => {
    expect(requestFailureMessage(status, body)).toBe(message);
  });
});

describe("deletionNotice", () => {
  const iso = (date: Date) => date.toISOString().slice(0, 10);
  it.each<[string | null, string]>([
    ["2031-03-04T12:00:00Z", "Your account is scheduled for permanent deletion on 2031-03-04."],
    [null, "Your account is scheduled for permanent deletion."],
    ["soon", "Your account is scheduled for permanent deletion."],
  ])("%j reads %j", (pending, sentence) => {
    expect(deletionNotice(pending, iso)).toBe(sentence);
  });
});
