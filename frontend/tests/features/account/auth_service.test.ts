import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AuthEvent, User } from "../../../src/bindings/types";
import { AuthError } from "../../../src/features/account/auth_error";
import { applyAuthEvent } from "../../../src/features/account/auth_events";
import { AuthService } from "../../../src/features/account/auth_service";
import { cancelDeletion } from "../../../src/features/account/cancel_deletion";
import { userMessage } from "../../../src/features/shell/error_sentences";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, rejectionWithKind, settle, type FakeIpc } from "../../support/fake_ipc";

const ADA: User = { id: "u1", email: "ada@example.com", name: null, pending_deletion: null };
const ADA_USER = { id: "u1", email: "ada@example.com", name: "ada", pending_deletion: null };
const LEAVING: User = { id: "u2", email: "bo@example.com", name: "Bo", pending_deletion: "2031-01-01T00:00:00Z" };

let fake: FakeIpc;

beforeEach(() => {
  fake = installFakeIpc();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.restoreAllMocks();
});

/** A service whose "auth-event" subscription is in place, with a log of the events it raises. */
async function started(): Promise<{ service: AuthService; heard: string[] }> {
  const service = new AuthService();
  await settle();
  const heard: string[] = [];
  for (const event of [
    "user:logged-in",
    "user:logged-out",
    "user:session-restored",
    "user:session-expired",
    "token:refreshed",
    "token:refresh-failed",
    "auth:error",
    "auth:loading-start",
    "auth:loading-end",
  ] as const) {
    service.on(event, (payload) => heard.push(payload === undefined ? event : `${event} ${JSON.stringify(payload)}`));
  }
  return { service, heard };
}

describe("applyAuthEvent", () => {
  const signedIn = { id: "u9", email: "x@y.z", name: "X", pending_deletion: null };
  it.each<[string, AuthEvent, object | null, object | null]>([
    ["UserLoggedIn", { kind: "UserLoggedIn", data: { user: ADA } }, ADA_USER, { event: "user:logged-in", payload: { user: ADA_USER } }],
    ["UserSessionRestored", { kind: "UserSessionRestored", data: { user: ADA } }, ADA_USER, { event: "user:session-restored", payload: { user: ADA_USER } }],
    ["UserLoggedOut", { kind: "UserLoggedOut" }, null, { event: "user:logged-out", payload: undefined }],
    ["UserSessionExpired", { kind: "UserSessionExpired" }, null, { event: "user:session-expired", payload: undefined }],
    ["TokenRefreshed", { kind: "TokenRefreshed", data: { expires_at: 1700 } }, signedIn, { event: "token:refreshed", payload: { expiresAt: 1700 } }],
    ["TokenRefreshFailed", { kind: "TokenRefreshFailed", data: { error: "expired" } }, signedIn, { event: "token:refresh-failed", payload: { error: "expired" } }],
    ["AuthError", { kind: "AuthError", data: { error: "boom" } }, signedIn, { event: "auth:error", payload: { error: "boom" } }],
    ["AuthLoadingStart", { kind: "AuthLoadingStart" }, signedIn, null],
    ["AuthLoadingEnd", { kind: "AuthLoadingEnd" }, signedIn, null],
    ["AuthStatusChanged", { kind: "AuthStatusChanged", data: { status: "SignedOut" } }, signedIn, null],
    // The tokens were removed after a refused refresh.
    ["AuthStatusChanged ReauthRequired", { kind: "AuthStatusChanged", data: { status: "ReauthRequired" } }, null, { event: "user:session-expired", payload: undefined }],
  ])("%s", (_kind, event, user, announce) => {
    expect(applyAuthEvent(signedIn, event)).toEqual({ user, announce });
  });

  it("announces no second expiry when the user is already signed out", () => {
    expect(applyAuthEvent(null, { kind: "AuthStatusChanged", data: { status: "ReauthRequired" } })).toEqual({ user: null, announce: null });
  });
});

describe("AuthService.initialize", () => {
  it.each<[string, () => unknown, object | null, string[]]>([
    ["restores a stored sign-in", () => ADA, ADA_USER, ["auth:loading-start", `user:session-restored {"user":${JSON.stringify(ADA_USER)}}`, "auth:loading-end"]],
    ["stays signed out without one", () => null, null, ["auth:loading-start", "auth:loading-end"]],
    [
      "reports a failure and stays signed out",
      () => {
        throw "keyring locked";
      },
      null,
      ["auth:loading-start", 'auth:error {"error":"keyring locked"}', "auth:loading-end"],
    ],
  ])("%s", async (_case, answer, user, events) => {
    fake.answer("auth_initialize", answer);
    const { service, heard } = await started();
    expect(service.getSnapshot()).toEqual({ user: null, isAuthenticated: false, isLoading: true });
    await service.initialize();
    expect(heard).toEqual(events);
    expect(service.getSnapshot()).toEqual({ user, isAuthenticated: user !== null, isLoading: false });
    expect(service.getIsLoading()).toBe(false);
  });
});

describe("AuthService sign-in", () => {
  it("stores and announces the user", async () => {
    fake.answer("auth_login", () => ADA);
    const { service, heard } = await started();
    await expect(service.login("ada@example.com", "pw")).resolves.toEqual(ADA_USER);
    expect(fake.calls).toEqual([{ name: "auth_login", args: { email: "ada@example.com", password: "pw" } }]);
    expect(heard).toEqual([`user:logged-in {"user":${JSON.stringify(ADA_USER)}}`]);
    expect(service.getSnapshot().isAuthenticated).toBe(true);
  });

  it("holds back an account scheduled for deletion until completeLogin", async () => {
    fake.answer("auth_login", () => LEAVING);
    const { service, heard } = await started();
    const changes = vi.fn();
    service.subscribe(changes);
    const user = await service.login("bo@example.com", "pw");
    expect(user.pending_deletion).toBe("2031-01-01T00:00:00Z");
    expect(service.isAuthenticated()).toBe(true);
    // The guards read the snapshot: it must not count as signed in yet.
    expect([heard, changes.mock.calls.length, service.getSnapshot().isAuthenticated]).toEqual([[], 0, false]);
    service.completeLogin();
    expect(heard).toHaveLength(1);
    expect(service.getSnapshot()).toMatchObject({ isAuthenticated: true, user: { id: "u2" } });
  });

  it.each<[string, unknown, string]>([
    ["Invalid login credentials", "Invalid login credentials", "invalid-credentials"],
    ["command `auth_login` failed unexpectedly", "command `auth_login` failed unexpectedly", "server"],
    // The cloud service not reached: told by the kind the failure came with.
    ["Network error: connection refused", rejectionWithKind("Network error: connection refused", "unavailable", { what: "cloud_service" }), "network"],
  ])("turns %j into an AuthError of kind %s", async (text, thrown, kind) => {
    fake.answer("auth_login", () => {
      throw thrown;
    });
    const { service, heard } = await started();
    const failure = await service.login("a@b.c", "pw").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AuthError);
    expect(failure).toMatchObject({ message: text, kind });
    expect([heard, service.getUser()]).toEqual([[], null]);
  });

  it("fails as an AuthError without the shell", async () => {
    setNativeChannel(null);
    const service = new AuthService();
    await expect(service.login("a@b.c", "pw")).rejects.toMatchObject({ kind: "server" });
  });
});

describe("AuthService registration and sign-out", () => {
  it("registers with the agreements accepted and announces the user", async () => {
    fake.answer("auth_register", () => ({ ...ADA, name: "Ada" }));
    const { service, heard } = await started();
    await service.register("ada@example.com", "Abcdefg1!", "Ada");
    expect(fake.calls).toEqual([
      { name: "auth_register", args: { email: "ada@example.com", password: "Abcdefg1!", name: "Ada", agreementsAccepted: true } },
    ]);
    expect(heard).toHaveLength(1);
    expect(service.getSnapshot().user?.name).toBe("Ada");
  });

  it("re-raises a registration failure and stays signed out", async () => {
    fake.answer("auth_register", () => {
      throw "Email already registered";
    });
    const { service } = await started();
    await expect(service.register("a@b.c", "Abcdefg1!", "A")).rejects.toThrow("Email already registered");
    expect(service.isAuthenticated()).toBe(false);
  });

  it("re-raises a registration that did not reach the cloud with its kind", async () => {
    const text = "Request timeout after 30000ms";
    fake.answer("auth_register", () => {
      throw rejectionWithKind(text, "unavailable", { what: "cloud_service" });
    });
    const { service } = await started();
    const failure = await service.register("a@b.c", "Abcdefg1!", "A").catch((error: unknown) => error);
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(userMessage(failure)).toBe("A network request failed. Please check your connection and try again.");
  });

  it("signs out, and keeps the user when signing out fails", async () => {
    let refuse = true;
    fake.answer("auth_login", () => ADA).answer("auth_logout", () => {
      if (refuse) throw "offline";
      return null;
    });
    const { service, heard } = await started();
    await service.login("ada@example.com", "pw");
    await expect(service.logout()).rejects.toThrow("offline");
    expect(service.getSnapshot().isAuthenticated).toBe(true);
    refuse = false;
    await service.logout();
    expect(heard.at(-1)).toBe("user:logged-out");
    expect(service.getSnapshot()).toEqual({ user: null, isAuthenticated: false, isLoading: true });
  });
});

describe("AuthService account events", () => {
  it("signs the user out when the session expires", async () => {
    fake.answer("auth_initialize", () => ADA);
    const { service, heard } = await started();
    await service.initialize();
    const changes = vi.fn();
    service.subscribe(changes);
    fake.send("auth-event", { kind: "UserSessionExpired" });
    expect(heard.at(-1)).toBe("user:session-expired");
    expect(changes).toHaveBeenCalledTimes(1);
    expect(service.getSnapshot()).toEqual({ user: null, isAuthenticated: false, isLoading: false });
  });

  it("passes token events on without changing the views' snapshot", async () => {
    fake.answer("auth_initialize", () => ADA);
    const { service, heard } = await started();
    await service.initialize();
    const before = service.getSnapshot();
    fake.send("auth-event", { kind: "TokenRefreshed", data: { expires_at: 99 } });
    fake.send("auth-event", { kind: "AuthStatusChanged", data: { status: "SignedIn" } });
    expect(heard.at(-1)).toBe('token:refreshed {"expiresAt":99}');
    expect(service.getSnapshot()).toBe(before);
  });

  it("subscribes once however often it is asked", async () => {
    const service = new AuthService();
    void service.subscribeToAuthEvents();
    await settle();
    void service.subscribeToAuthEvents();
    await settle();
    expect(fake.listenerCount("auth-event")).toBe(1);
    service.destroy();
    expect(fake.listenerCount("auth-event")).toBe(0);
  });

  it("releases a subscription that arrives after destroy", async () => {
    const service = new AuthService();
    service.destroy();
    await settle();
    expect(fake.listenerCount("auth-event")).toBe(0);
  });

  it("reset forgets the user and every listener", async () => {
    fake.answer("auth_login", () => ADA);
    const { service, heard } = await started();
    await service.login("ada@example.com", "pw");
    service.reset();
    expect([service.getUser(), service.getIsLoading(), service.getSnapshot()]).toEqual([
      null,
      true,
      { user: null, isAuthenticated: false, isLoading: true },
    ]);
    fake.send("auth-event", { kind: "UserLoggedOut" });
    expect(heard).toHaveLength(1);
  });
});

describe("cancelDeletion", () => {
  it("posts an empty object and resolves on success", async () => {
    fake.answer("api_request", () => ({ status: 200, headers: {}, body: "{}" }));
    await cancelDeletion();
    expect(fake.calls).toEqual([{ name: "api_request", args: { endpoint: "/v1/account/cancel-deletion", method: "POST", body: "{}" } }]);
  });

  it.each<[string, () => unknown, string]>([
    ["a refused status", () => ({ status: 403, headers: {}, body: '{"error":{"message":"Deletion already done"}}' }), "Deletion already done"],
    [
      "a request that could not be made",
      () => {
        throw "Not authenticated";
      },
      "Not authenticated",
    ],
  ])("rejects on %s", async (_case, answer, message) => {
    fake.answer("api_request", answer);
    await expect(cancelDeletion()).rejects.toThrow(message);
  });
});
