// Asks the account service to keep an account that is scheduled for deletion.
import { apiPost } from "../../ipc/cloud_request";

export const CANCEL_DELETION_ENDPOINT = "/v1/account/cancel-deletion";

/** The server's own `error.message` from a failed answer's body, else "Request failed ({status})". */
export function requestFailureMessage(status: number, body: string): string {
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    parsed = null;
  }
  if (typeof parsed === "object" && parsed !== null && "error" in parsed) {
    const error: unknown = parsed.error;
    if (typeof error === "object" && error !== null && "message" in error && typeof error.message === "string" && error.message !== "") {
      return error.message;
    }
  }
  return `Request failed (${status})`;
}

/** Resolves once the deletion is cancelled; rejects with the failure's message. */
export async function cancelDeletion(): Promise<void> {
  const response = await apiPost(CANCEL_DELETION_ENDPOINT, {});
  if (!response.ok) throw new Error(requestFailureMessage(response.status, response.text()));
}
