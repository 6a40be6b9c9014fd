// @vitest-environment happy-dom
import { act, createElement } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { AuthEvent, User } from "../../../src/bindings/types";
import { Auth } from "../../../src/features/account/auth";
import { LoginScreen } from "../../../src/features/account/login_screen";
import { GuestsOnly, RequireSignedIn } from "../../../src/features/frame/route_guards";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";

const ADA: User = { id: "u1", email: "ada@example.com", name: "Ada", pending_deletion: null };

// The page's one account service, as the guards and the sign-in screen use it.
let fake: FakeIpc;

beforeAll(async () => {
  fake = installFakeIpc().answer("auth_initialize", () => ADA);
  await Auth.subscribeToAuthEvents();
});

afterAll(() => setNativeChannel(undefined));

const view = renderHarness();

function Window() {
  return createElement(
    MemoryRouter,
    { initialEntries: ["/"] },
    createElement(
      Routes,
      null,
      createElement(Route, { path: "/", element: createElement(RequireSignedIn, null, createElement("p", null, "Dashboard")) }),
      createElement(Route, { path: "/login", element: createElement(GuestsOnly, null, createElement(LoginScreen)) }),
    ),
  );
}

describe("a session that ends", () => {
  it.each<[string, AuthEvent, string | null]>([
    ["a refused refresh", { kind: "AuthStatusChanged", data: { status: "ReauthRequired" } }, "Session expired — please log in again"],
    ["a refresh token that ran out", { kind: "UserSessionExpired" }, "Session expired — please log in again"],
    ["the user's own sign-out", { kind: "UserLoggedOut" }, null],
  ])("by %s leads to the sign-in screen with its reason", async (_case, event, reason) => {
    Auth.reset();
    await act(() => Auth.initialize());
    await view.render(createElement(Window));
    expect(view.text()).toContain("Dashboard");

    await act(async () => fake.send("auth-event", event));

    expect(view.text()).toContain("Welcome Back");
    expect(view.host.querySelector('[role="alert"]')?.textContent ?? null).toBe(reason);
  });
});
