// The account service's own events, and what each native account event does to the
// signed-in user and which of them it announces.
import type { AuthEvent } from "../../bindings/types";
import { toAccountUser, type AccountUser } from "./account_user";

export interface AuthServiceEvents {
  "user:logged-in": { user: AccountUser };
  "user:logged-out": undefined;
  "user:session-restored": { user: AccountUser };
  "user:session-expired": undefined;
  "token:refreshed": { expiresAt: number };
  "token:refresh-failed": { error: string };
  "auth:error": { error: string };
  "auth:loading-start": undefined;
  "auth:loading-end": undefined;
}

export type Announcement = {
  [K in keyof AuthServiceEvents]: { event: K; payload: AuthServiceEvents[K] };
}[keyof AuthServiceEvents];

/** The events the account hook follows; the views' snapshot changes only on these. */
export const VIEW_EVENTS = [
  "user:logged-in",
  "user:logged-out",
  "user:session-restored",
  "user:session-expired",
  "auth:loading-start",
  "auth:loading-end",
] as const satisfies ReadonlyArray<keyof AuthServiceEvents>;

/** Why the sign-in screen is shown, after the session ended without the user signing out. */
export const SESSION_EXPIRED_REASON = "Session expired — please log in again";

export interface AuthEventOutcome {
  /** The stored user afterwards. */
  user: AccountUser | null;
  announce: Announcement | null;
}

export function applyAuthEvent(user: AccountUser | null, event: AuthEvent): AuthEventOutcome {
  switch (event.kind) {
    case "UserLoggedIn": {
      const next = toAccountUser(event.data.user);
      return { user: next, announce: { event: "user:logged-in", payload: { user: next } } };
    }
    case "UserSessionRestored": {
      const next = toAccountUser(event.data.user);
      return { user: next, announce: { event: "user:session-restored", payload: { user: next } } };
    }
    case "UserLoggedOut":
      return { user: null, announce: { event: "user:logged-out", payload: undefined } };
    case "UserSessionExpired":
      return { user: null, announce: { event: "user:session-expired", payload: undefined } };
    case "TokenRefreshed":
      return { user, announce: { event: "token:refreshed", payload: { expiresAt: event.data.expires_at } } };
    case "TokenRefreshFailed":
      return { user, announce: { event: "token:refresh-failed", payload: { error: event.data.error } } };
    case "AuthError":
      return { user, announce: { event: "auth:error", payload: { error: event.data.error } } };
    case "AuthStatusChanged":
      // The native side removed the tokens after a refused refresh: signed in no more.
      if (event.data.status === "ReauthRequired" && user !== null) {
        return { user: null, announce: { event: "user:session-expired", payload: undefined } };
      }
      return { user, announce: null };
    case "AuthLoadingStart":
    case "AuthLoadingEnd":
      // The native side's own loading reports; the interface's loading follows initialize.
      return { user, announce: null };
  }
}
