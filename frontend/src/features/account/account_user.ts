// The interface's record of the signed-in user, derived from the native record each
// time one arrives.
import type { User } from "../../bindings/types";

export interface AccountUser {
  id: string;
  email: string;
  name: string;
  /** When the account is scheduled for deletion (RFC 3339 text), or null. */
  pending_deletion: string | null;
}

export function toAccountUser(user: User): AccountUser {
  const email = user.email ?? "";
  const name = user.name !== null && user.name !== "" ? user.name : (email.split("@")[0] ?? "");
  const pending = user.pending_deletion ?? null;
  return { id: user.id, email, name, pending_deletion: pending === "" ? null : pending };
}
