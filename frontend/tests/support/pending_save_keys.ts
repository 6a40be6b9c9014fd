// The pending-save registry as the save controllers under test use it, with the keys it
// holds kept in `keys` for the test to read.
import { registerPendingSave } from "../../src/features/shell/pending_saves";

export function recordingRegister(keys: Set<string>): typeof registerPendingSave {
  return (key, flush, unsaved) => {
    const unregister = registerPendingSave(key, flush, unsaved);
    keys.add(key);
    return () => {
      unregister();
      keys.delete(key);
    };
  };
}
