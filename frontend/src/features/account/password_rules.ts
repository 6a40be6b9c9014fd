// The rules a new account's password must meet, in the order the registration screen
// lists them.
export interface PasswordRule {
  label: string;
  test: (password: string) => boolean;
}

export const PASSWORD_RULES: readonly PasswordRule[] = [
  { label: "At least 8 characters", test: (p) => p.length >= 8 },
  { label: "One uppercase letter", test: (p) => /[A-Z]/.test(p) },
  { label: "One lowercase letter", test: (p) => /[a-z]/.test(p) },
  { label: "One number", test: (p) => /[0-9]/.test(p) },
  { label: "One special character", test: (p) => /[^A-Za-z0-9]/.test(p) },
];

/** "neutral" while nothing has been typed, so an empty field shows no verdicts. */
export type RuleState = "neutral" | "met" | "unmet";

export interface RuleLine {
  text: string;
  state: RuleState;
}

export function ruleLines(password: string): RuleLine[] {
  return PASSWORD_RULES.map((rule) => {
    if (password === "") return { text: rule.label, state: "neutral" };
    const met = rule.test(password);
    return { text: `${met ? "✓" : "✗"} ${rule.label}`, state: met ? "met" : "unmet" };
  });
}

export function meetsAllRules(password: string): boolean {
  return PASSWORD_RULES.every((rule) => rule.test(password));
}

/** Submitting waits for the agreement and, once a password is typed, for every rule. */
export function canSubmitRegistration(agreed: boolean, password: string): boolean {
  return agreed && (password === "" || meetsAllRules(password));
}

/** The error line a submission stops at, or null when the form may be sent. */
export function registrationProblem(password: string, confirmation: string): string | null {
  if (!meetsAllRules(password)) return "Password does not meet the requirements below";
  if (password !== confirmation) return "Passwords do not match";
  return null;
}
