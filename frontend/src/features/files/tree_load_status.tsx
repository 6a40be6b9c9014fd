// The file tree while its first listing loads, and when listing failed, with a retry.
import { Button } from "../../ui/button";
import { Spinner } from "../../ui/spinner";
import type { FileTreeController, FileTreeSnapshot } from "./file_tree_controller";

export function TreeLoadStatus({ snapshot, controller }: { snapshot: FileTreeSnapshot; controller: FileTreeController }) {
  return (
    <>
      {snapshot.loading && snapshot.index === null && (
        <div className="files-tree__status">
          <Spinner size="sm" />
          <span>Loading project files...</span>
        </div>
      )}
      {snapshot.error !== null && (
        <div className="files-tree__error" role="alert">
          <p className="files-tree__error-title">Failed to load project files</p>
          <p>{snapshot.error}</p>
          <Button size="sm" variant="secondary" onClick={() => void controller.retry()}>
            Retry
          </Button>
        </div>
      )}
    </>
  );
}
