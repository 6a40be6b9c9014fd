// An open document follows its file on disk: the native side watches the file while the view
// is open and tells of each change of its text that this application did not write.
import { useEffect } from "react";
import { unwatchDocumentFile, watchDocumentFile, type Result } from "../../bindings/commands";
import { logFailure } from "../../ipc/failure_log";
import { useNativeEvent } from "../../ipc/use_native_event";

const TAG = "FileChanges";

// Without the watch the view still checks the file before each save.
function logWatchFailure(what: string, filePath: string, result: Result<null>): void {
  if (result.status === "error") logFailure(`[${TAG}] ${what} failed: path=${filePath}`, result.error);
}

/** Calls `onChange` for each change of the file while the component is mounted; the handler may change between renders. */
export function useFileChanges(projectId: string, filePath: string, onChange: () => void): void {
  useEffect(() => {
    const watched = watchDocumentFile(projectId, filePath).then((result) => logWatchFailure("Watching the file", filePath, result));
    return () => {
      // An unwatch sent before its watch has answered would find nothing to end.
      void watched.then(async () => logWatchFailure("Ending the watch", filePath, await unwatchDocumentFile(projectId, filePath)));
    };
  }, [projectId, filePath]);
  useNativeEvent("document-file-changed", TAG, (change) => {
    if (change.projectId === projectId && change.filePath === filePath) onChange();
  });
}
