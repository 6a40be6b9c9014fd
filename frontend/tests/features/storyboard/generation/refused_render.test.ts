import { describe, expect, it } from "vitest";
import type { Result } from "../../../../src/bindings/commands";
import type { CommandFailure, RenderFailureOutcome } from "../../../../src/features/gpu/gpu_contention_service";
import { MAX_RENDER_ATTEMPTS, renderUntilAccepted, type RenderOutcome } from "../../../../src/features/storyboard/generation/refused_render";

const refused: Result<string> = { status: "error", error: "GPU busy" };
const badPrompt: Extract<Result<string>, { status: "error" }> = { status: "error", error: "bad prompt" };

describe("the refused-render loop", () => {
  it.each<{ case: string; answers: Result<string>[]; outcomes: RenderFailureOutcome[]; expected: RenderOutcome<string>; renders: number }>([
    { case: "takes the first accepted row", answers: [{ status: "ok", data: "row" }], outcomes: [], expected: { kind: "rendered", row: "row" }, renders: 1 },
    { case: "retries while the user keeps waiting", answers: [refused, refused, { status: "ok", data: "row" }], outcomes: ["retry", "retry"], expected: { kind: "rendered", row: "row" }, renders: 3 },
    { case: "stops when the user stops waiting", answers: [refused], outcomes: ["stop"], expected: { kind: "stopped", error: "GPU busy" }, renders: 1 },
    { case: "fails at once on an error that is not a refusal", answers: [badPrompt], outcomes: ["not-a-refusal"], expected: { kind: "failed", failure: badPrompt }, renders: 1 },
    { case: "gives up after the last refusal", answers: [], outcomes: [], expected: { kind: "gave-up" }, renders: MAX_RENDER_ATTEMPTS },
  ])("$case", async ({ answers, outcomes, expected, renders }) => {
    let calls = 0;
    const outcome = await renderUntilAccepted({
      render: async () => {
        calls += 1;
        return answers.shift() ?? refused;
      },
      resolveRenderFailure: async () => outcomes.shift() ?? "retry",
      isStale: () => false,
    });
    expect(outcome).toEqual(expected);
    expect(calls).toBe(renders);
  });

  it("hands each failed answer, with the refusal's record it carries, to the GPU question", async () => {
    const record = { poolHost: "10.0.0.5:8188", retryable: true };
    const answers: Result<string>[] = [{ status: "error", error: "GPU busy", kind: "refused", record }, { status: "ok", data: "row" }];
    const failures: CommandFailure[] = [];
    await renderUntilAccepted({
      render: async () => answers.shift() ?? refused,
      resolveRenderFailure: async (failure) => {
        failures.push(failure);
        return "retry";
      },
      isStale: () => false,
    });
    expect(failures).toEqual([{ status: "error", error: "GPU busy", kind: "refused", record }]);
  });

  it.each([
    { case: "a render", staleAfter: 1, resolved: 0 },
    { case: "the GPU question", staleAfter: 2, resolved: 1 },
  ])("is stale when the caller leaves during $case", async ({ staleAfter, resolved }) => {
    let checks = 0;
    let questions = 0;
    const outcome = await renderUntilAccepted({
      render: async () => refused,
      resolveRenderFailure: async () => {
        questions += 1;
        return "retry";
      },
      isStale: () => ++checks >= staleAfter,
    });
    expect(outcome).toEqual({ kind: "stale" });
    expect(questions).toBe(resolved);
  });
});
