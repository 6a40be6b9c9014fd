// A rejected channel reads as a command error, so a caller that awaits a command never raises.
import type { Result } from "../bindings/commands";

export function settled<T>(call: Promise<Result<T>>): Promise<Result<T>> {
  return call.catch((error: unknown) => ({ status: "error", error: String(error) }));
}
