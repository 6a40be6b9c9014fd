// @vitest-environment happy-dom
// The General page of the settings screen: the signed-in account, the theme, crash-report
// consent, the version and the account actions.
import { createElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Auth } from "../../../src/features/account/auth";
import { GeneralSettingsPage } from "../../../src/features/settings/general_settings_page";
import { ThemeProvider } from "../../../src/features/theme/theme_context";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { buttonLabelled, click } from "../../support/user_actions";

let fake: FakeIpc;

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  fake = installFakeIpc()
    .answer("auth_login", () => ({ id: "u1", email: "ada@example.com", name: "Ada", pending_deletion: null }))
    .answer("auth_logout", () => null)
    .answer("get_telemetry_consent", () => ({ crash_reporting: true }))
    .answer("set_telemetry_consent", () => null)
    .answer("plugin:app|version", () => "1.3.1")
    .answer("get_platform", () => "linux")
    .answer("get_install_info", () => ({ installSource: "none" }));
  await Auth.login("ada@example.com", "pw");
});

afterEach(async () => {
  if (Auth.isAuthenticated()) await Auth.logout();
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

const card = (title: string) => view.host.querySelector<HTMLElement>(`section[aria-label="${title}"]`);
const rowValue = (within: HTMLElement | null, label: string) =>
  [...(within?.querySelectorAll(".settings-row") ?? [])].find((row) => row.querySelector(".settings-row__label")?.textContent === label)?.querySelector(".settings-row__value")?.textContent;
const toggle = (title: string) =>
  [...view.host.querySelectorAll(".settings-toggle")].find((row) => row.querySelector(".settings-toggle__title")?.textContent === title)?.querySelector<HTMLButtonElement>('button[role="switch"]');

describe("the General settings page", () => {
  it("shows the account, turns crash reporting off with the restart note, and logs out", async () => {
    await view.render(createElement(ThemeProvider, null, createElement(GeneralSettingsPage)));
    expect([...view.host.querySelectorAll(".settings-card__title")].map((title) => title.textContent)).toEqual(["User Profile", "App Settings", "Privacy", "App updates", "Account Actions"]);
    const profile = card("User Profile");
    expect([rowValue(profile, "Name"), rowValue(profile, "Email"), rowValue(profile, "User ID")]).toEqual(["Ada", "ada@example.com", "u1"]);
    expect(rowValue(card("App updates"), "Version")).toBe("1.3.1");

    expect(toggle("Dark Mode")?.getAttribute("aria-checked")).toBe("false");
    await click(toggle("Dark Mode"));
    expect(toggle("Dark Mode")?.getAttribute("aria-checked")).toBe("true");
    expect(localStorage.getItem("darkMode")).toBe("true");

    expect(toggle("Crash Reporting")?.getAttribute("aria-checked")).toBe("true");
    expect(card("Privacy")?.textContent).not.toContain("Changes take effect after restarting the app.");
    await click(toggle("Crash Reporting"));
    expect(fake.calls.find((call) => call.name === "set_telemetry_consent")?.args).toEqual({ consent: { crash_reporting: false } });
    expect(toggle("Crash Reporting")?.getAttribute("aria-checked")).toBe("false");
    expect(card("Privacy")?.textContent).toContain("Changes take effect after restarting the app.");

    await click(buttonLabelled("Logout"));
    expect(fake.callsOf("auth_logout")).toBe(1);
    expect(Auth.isAuthenticated()).toBe(false);
  });

  it("names each switch after its row, and says why Notifications cannot be switched", async () => {
    await view.render(createElement(ThemeProvider, null, createElement(GeneralSettingsPage)));
    const switches = [...view.host.querySelectorAll<HTMLButtonElement>('button[role="switch"]')];
    expect(switches.map((button) => button.getAttribute("aria-label"))).toEqual(["Dark Mode", "Notifications", "Crash Reporting"]);
    const notifications = toggle("Notifications");
    expect(notifications?.disabled).toBe(true);
    const reason = "Email notifications are not available yet.";
    expect(notifications?.closest(".settings-toggle")?.textContent).toContain(reason);
    expect(notifications?.title).toBe(reason);
  });
});
