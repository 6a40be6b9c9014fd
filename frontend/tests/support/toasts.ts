// Stands in for the toast service: records each message a test's code shows instead of showing it.
import { vi } from "vitest";
import { ToastService } from "../../src/features/shell/toast_service";

/** The messages shown from now on, in order; vi.restoreAllMocks() ends the recording. */
export function recordToasts(): string[] {
  const shown: string[] = [];
  vi.spyOn(ToastService, "show").mockImplementation((message: string) => {
    shown.push(message);
    return "t";
  });
  return shown;
}
