// @vitest-environment happy-dom
import { act, createElement, type FormEvent } from "react";
import { describe, expect, it } from "vitest";
import { useAccountSubmit } from "../../../src/features/account/account_form";
import { renderHarness } from "../../support/render_harness";

const view = renderHarness();

function Form({ check, send }: { check?: () => string | null; send: () => Promise<void> }) {
  const { busy, error, submit } = useAccountSubmit({ ...(check === undefined ? {} : { check }), send, errorLine: (failure) => `Failed: ${String(failure)}` });
  return createElement("form", { onSubmit: (event: FormEvent<HTMLFormElement>) => void submit(event) }, createElement("output", null, error ?? ""), createElement("span", null, busy ? "busy" : "idle"));
}

async function submitted(props: Parameters<typeof Form>[0]) {
  await view.render(createElement(Form, props));
  await act(async () => {
    view.host.querySelector("form")!.requestSubmit();
  });
  return { error: view.host.querySelector("output")!.textContent, busy: view.host.querySelector("span")!.textContent };
}

describe("an account form's submit", () => {
  it.each([
    { case: "shows the form's own problem and sends nothing", check: () => "Passwords do not match.", fails: false, error: "Passwords do not match.", sends: 0 },
    { case: "turns a failed send into the error line", check: () => null, fails: true, error: "Failed: offline", sends: 1 },
    { case: "clears the error line on a good send", check: () => null, fails: false, error: "", sends: 1 },
  ])("$case", async ({ check, fails, error, sends }) => {
    let sent = 0;
    const result = await submitted({
      check,
      send: async () => {
        sent += 1;
        if (fails) throw "offline";
      },
    });
    expect(result).toEqual({ error, busy: "idle" });
    expect(sent).toBe(sends);
  });

  it("is busy while the send runs", async () => {
    let finish = () => {};
    const result = await submitted({ send: () => new Promise<void>((resolve) => (finish = resolve)) });
    expect(result.busy).toBe("busy");
    await act(async () => finish());
    expect(view.host.querySelector("span")!.textContent).toBe("idle");
  });
});
