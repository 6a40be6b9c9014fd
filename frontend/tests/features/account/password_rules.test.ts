import { describe, expect, it } from "vitest";
import { canSubmitRegistration, registrationProblem, ruleLines } from "../../../src/features/account/password_rules";

describe("ruleLines", () => {
  it("lists the rules neutral, in order, while the password is empty", () => {
    expect(ruleLines("")).toEqual([
      { text: "At least 8 characters", state: "neutral" },
      { text: "One uppercase letter", state: "neutral" },
      { text: "One lowercase letter", state: "neutral" },
      { text: "One number", state: "neutral" },
      { text: "One special character", state: "neutral" },
    ]);
  });

  // Each password's verdicts in rule order: length, uppercase, lowercase, number, special.
  it.each<[string, string]>([
    ["abcdefgh", "✓✗✓✗✗"],
    ["Abc1!", "✗✓✓✓✓"],
    ["Abcdefg1!", "✓✓✓✓✓"],
    ["ABCDEFG1", "✓✓✗✓✗"],
    ["        ", "✓✗✗✗✓"],
    ["Äbcdefg1", "✓✗✓✓✓"],
    ["12345678", "✓✗✗✓✗"],
  ])("%j gives %s", (password, marks) => {
    const lines = ruleLines(password);
    expect(lines.map((line) => line.text[0]).join("")).toBe(marks);
    expect(lines.map((line) => line.state)).toEqual([...marks].map((mark) => (mark === "✓" ? "met" : "unmet")));
    expect(lines[0]?.text).toMatch(/^[✓✗] At least 8 characters$/);
  });
});

describe("canSubmitRegistration", () => {
  it.each<[boolean, string, boolean]>([
    [false, "", false],
    [true, "", true],
    [true, "abcdefgh", false],
    [false, "Abcdefg1!", false],
    [true, "Abcdefg1!", true],
  ])("agreed %s with %j: %s", (agreed, password, allowed) => {
    expect(canSubmitRegistration(agreed, password)).toBe(allowed);
  });
});

describe("registrationProblem", () => {
  it.each<[string, string, string | null]>([
    ["abcdefgh", "abcdefgh", "Password does not meet the requirements below"],
    ["abcdefgh", "other", "Password does not meet the requirements below"],
    ["Abcdefg1!", "Abcdefg1?", "Passwords do not match"],
    ["Abcdefg1!", "Abcdefg1!", null],
  ])("%j and %j", (password, confirmation, problem) => {
    expect(registrationProblem(password, confirmation)).toBe(problem);
  });
});
