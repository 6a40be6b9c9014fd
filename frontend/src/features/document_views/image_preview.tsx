// An image file, shown through the asset scheme and contained within the view.
import { useEffect, useState } from "react";
import { getProjectFilePath } from "../../bindings/commands";
import { assetUrl } from "../../ipc/asset_url";
import type { FileViewerProps } from "./file_viewer_props";
import { errorText, sentenceFor } from "../shell/error_sentences";
import { ViewLoading } from "../../ui/view_states";

type Load = { state: "loading" } | { state: "error"; message: string } | { state: "ready"; url: string };

export function ImagePreview({ projectId, filePath, fileName }: FileViewerProps) {
  const [load, setLoad] = useState<Load>({ state: "loading" });
  useEffect(() => {
    let live = true;
    const failed = (error: unknown) => {
      if (!live) return;
      console.error("Failed to load image:", error);
      setLoad({ state: "error", message: sentenceFor(errorText(error)) });
    };
    getProjectFilePath(projectId, filePath).then(
      (result) => (result.status === "ok" ? live && setLoad({ state: "ready", url: assetUrl(result.data) }) : failed(result.error)),
      failed,
    );
    return () => {
      live = false;
    };
  }, [projectId, filePath]);

  return (
    <div className="document-view">
      <header className="document-view__header">
        <span className="document-view__name">{fileName || filePath}</span>
      </header>
      {load.state === "loading" && <ViewLoading label="Loading image..." />}
      {load.state === "error" && (
        <div className="document-view__error" role="alert">
          <h2>Failed to load image</h2>
          <p>{load.message}</p>
        </div>
      )}
      {load.state === "ready" && <img className="document-view__image" src={load.url} alt={fileName} />}
    </div>
  );
}
