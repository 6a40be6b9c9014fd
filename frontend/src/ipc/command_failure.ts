// A failed command's Result as the value thrown onwards, so that whoever shows it still
// chooses the sentence by the kind (and record) the native side sent.
import { CommandError, type Result } from "../bindings/commands";

/** What a failed Result carries: the native text, and its kind and record when it has them. */
export type Failure = Pick<Extract<Result<unknown>, { status: "error" }>, "error" | "kind" | "record">;

/** A failed Result as the value to throw: a CommandError when it has a kind or a record, else an Error of its text. */
export function thrownFailure(failed: Failure): Error {
  return failed.kind === undefined && failed.record === undefined
    ? new Error(failed.error)
    : new CommandError(failed.error, failed.kind, failed.record);
}

/**
 * The cause a failure's record names ({ cause }): "disk_full", "no_such_file", "not_utf8" (with its { encoding }),
 * "data_folder_unusable" (with its { path, reason }); undefined for any other record.
 */
export const causeOf = (record: unknown): unknown =>
  typeof record === "object" && record !== null && "cause" in record ? record.cause : undefined;
