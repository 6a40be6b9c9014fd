// The account deletion request and how its failures read.
import { apiPost, type CloudResponse } from "../../ipc/cloud_request";

export const DELETE_CONFIRMATION = "DELETE";

/** The error text of a refused request: the body's error.message when it has one. */
export function failureText(response: CloudResponse): string {
  try {
    const body = response.json();
    if (typeof body === "object" && body !== null) {
      const error = (body as Record<string, unknown>).error;
      if (typeof error === "object" && error !== null) {
        const message = (error as Record<string, unknown>).message;
        if (typeof message === "string" && message !== "") return message;
      }
    }
  } catch {
    // A body that is not JSON carries no message.
  }
  return `Request failed (${response.status})`;
}

/** Schedules the signed-in account for deletion; rejects with the text to show. */
export async function requestAccountDeletion(reason: string): Promise<void> {
  const trimmed = reason.trim();
  const response = await apiPost("/v1/account/delete", { reason: trimmed === "" ? null : trimmed });
  if (!response.ok) throw new Error(failureText(response));
}
