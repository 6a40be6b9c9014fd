// What went wrong with a sign-in, decided from the native error text, and the line the
// sign-in screen shows for it.
export type AuthErrorKind = "network" | "rate-limited" | "invalid-credentials" | "server";

const KIND_RULES: Array<{ kind: AuthErrorKind; matches: (lower: string) => boolean }> = [
  { kind: "network", matches: (l) => l.startsWith("network error") || l.startsWith("request timeout") },
  { kind: "rate-limited", matches: (l) => l.includes("rate limit") || l.includes("too many requests") },
  {
    kind: "invalid-credentials",
    matches: (l) =>
      l.includes("authentication required") || l.includes("invalid credentials") || l.includes("invalid login credentials"),
  },
];

/** The first kind whose rule matches, ignoring letter case; "server" when none does. */
export function classifyAuthError(message: string): AuthErrorKind {
  const lower = message.toLowerCase();
  return KIND_RULES.find((rule) => rule.matches(lower))?.kind ?? "server";
}

export class AuthError extends Error {
  readonly kind: AuthErrorKind;

  constructor(message: string) {
    super(message);
    this.name = "AuthError";
    this.kind = classifyAuthError(message);
  }
}

const LOGIN_SENTENCES: Record<Exclude<AuthErrorKind, "server">, string> = {
  "invalid-credentials": "Incorrect email or password. Please try again.",
  network: "Can't reach the server. Please check your internet connection and try again.",
  "rate-limited": "Too many login attempts. Please wait a moment and try again.",
};

/** The sign-in screen's error line; anything unrecognised shows its raw message. */
export function loginErrorLine(error: AuthError): string {
  return error.kind === "server" ? `Something went wrong: ${error.message}` : LOGIN_SENTENCES[error.kind];
}

/** A sign-in failure as an AuthError, whatever was thrown. */
export function toAuthError(error: unknown): AuthError {
  if (error instanceof AuthError) return error;
  return new AuthError(error instanceof Error ? error.message : String(error));
}
