// What went wrong with a sign-in, and the line the sign-in screen shows for it: a cloud
// service that could not be reached is told by the failure's kind, a refusal by the
// cloud's own words.
import type { ErrorKind } from "../../bindings/commands";
import { errorKind, errorRecord, errorText, lacking } from "../shell/error_sentences";

export type AuthErrorKind = "network" | "rate-limited" | "invalid-credentials" | "server";

// The words of the cloud's refusals: a refused sign-in reaches the interface as the cloud's
// error text alone, without its status, so its words are all there is to go by.
const REFUSAL_RULES: Array<{ kind: AuthErrorKind; matches: (lower: string) => boolean }> = [
  { kind: "rate-limited", matches: (l) => l.includes("rate limit") || l.includes("too many requests") },
  {
    kind: "invalid-credentials",
    matches: (l) =>
      l.includes("authentication required") || l.includes("invalid credentials") || l.includes("invalid login credentials"),
  },
];

/** "network" when the cloud service was not reached, else the first refusal rule that matches, ignoring letter case; "server" when none does. */
export function classifyAuthError(message: string, kind?: ErrorKind, record?: unknown): AuthErrorKind {
  if (lacking(kind, record) === "cloud_service") return "network";
  const lower = message.toLowerCase();
  return REFUSAL_RULES.find((rule) => rule.matches(lower))?.kind ?? "server";
}

export class AuthError extends Error {
  readonly kind: AuthErrorKind;

  /** `kind` and `record` are those the native failure came with. */
  constructor(message: string, kind?: ErrorKind, record?: unknown) {
    super(message);
    this.name = "AuthError";
    this.kind = classifyAuthError(message, kind, record);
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

/** A sign-in failure as an AuthError, whatever was thrown, keeping a native failure's kind. */
export function toAuthError(error: unknown): AuthError {
  if (error instanceof AuthError) return error;
  return new AuthError(errorText(error), errorKind(error), errorRecord(error));
}
