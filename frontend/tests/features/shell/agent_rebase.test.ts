import { describe, expect, it } from "vitest";
import { rebaseDraft, type Rebased } from "../../../src/features/shell/agent_rebase";

type Row = { genre: string | null; description?: string | null; enable_tts: boolean };
const base: Row = { genre: "noir", description: "A city at night.", enable_tts: false };

describe("rebaseDraft", () => {
  it.each<[string, Row, Row, Rebased<Row>]>([
    ["no edits: the agent's row", base, { ...base, genre: "western" }, { draft: { ...base, genre: "western" }, keptEdits: false }],
    [
      "an edit of another field: both changes",
      { ...base, description: "Mine." },
      { ...base, genre: "western" },
      { draft: { ...base, genre: "western", description: "Mine." }, keptEdits: true },
    ],
    ["an edit of the same field: the writer's value", { ...base, genre: "horror" }, { ...base, genre: "western" }, { draft: { ...base, genre: "horror" }, keptEdits: true }],
    [
      "a field the writer cleared stays cleared",
      { ...base, description: null },
      { ...base, description: "The agent's." },
      { draft: { ...base, description: null }, keptEdits: true },
    ],
  ])("%s", (_, draft, incoming, expected) => {
    expect(rebaseDraft(base, draft, incoming)).toEqual(expected);
  });

  it("takes a field a form set to null where the row had none for no edit", () => {
    const row: Row = { genre: "noir", enable_tts: false };
    expect(rebaseDraft(row, { ...row, description: null }, { ...row, description: "The agent's." })).toEqual({ draft: { ...row, description: "The agent's." }, keptEdits: false });
  });
});
