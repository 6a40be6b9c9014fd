// What the file view shows for each kind of file until the editors take their place:
// a document's text, read-only and as text, and an image as itself.
import { useEffect, useState, type ComponentType, type ReactNode } from "react";
import { getFileContent, getProjectFilePath } from "../../bindings/commands";
import { assetUrl } from "../../ipc/asset_url";
import { Spinner } from "../../ui/spinner";
import { userMessage } from "../shell/error_sentences";
import { MarkdownFileView } from "../editor/markdown_file_view";
import type { FileKind } from "./file_kinds";

export interface FileViewerProps {
  projectId: string;
  filePath: string;
  fileName: string;
  /** The limit of the text column, a CSS length or "none". */
  pageWidth: string;
}

type Loaded<T> = { state: "loading" } | { state: "error"; sentence: string } | { state: "ready"; value: T };

function useLoaded<T>(load: () => Promise<{ status: "ok"; data: T } | { status: "error"; error: string }>, key: string): Loaded<T> {
  const [loaded, setLoaded] = useState<Loaded<T>>({ state: "loading" });
  useEffect(() => {
    let live = true;
    setLoaded({ state: "loading" });
    load().then(
      (result) => {
        if (!live) return;
        setLoaded(result.status === "ok" ? { state: "ready", value: result.data } : { state: "error", sentence: userMessage(result.error) });
      },
      (error: unknown) => live && setLoaded({ state: "error", sentence: userMessage(error) }),
    );
    return () => {
      live = false;
    };
    // The key names what is loaded; the loader itself is rebuilt on every render.
  }, [key]);
  return loaded;
}

function Status<T>({ loaded, children }: { loaded: Loaded<T>; children: (value: T) => ReactNode }) {
  if (loaded.state === "loading") {
    return (
      <div className="files-view__centred">
        <Spinner />
      </div>
    );
  }
  if (loaded.state === "error") {
    return (
      <p className="files-view__error" role="alert">
        {loaded.sentence}
      </p>
    );
  }
  return children(loaded.value);
}

export function TextPreview({ projectId, filePath, pageWidth }: FileViewerProps) {
  const loaded = useLoaded(() => getFileContent(projectId, filePath), `${projectId}\n${filePath}`);
  return (
    <Status loaded={loaded}>
      {(file) => (
        <pre className="files-view__text" style={{ maxWidth: pageWidth }} data-file-path={filePath}>
          {file.content}
        </pre>
      )}
    </Status>
  );
}

export function ImagePreview({ projectId, filePath, fileName }: FileViewerProps) {
  const loaded = useLoaded(() => getProjectFilePath(projectId, filePath), `${projectId}\n${filePath}`);
  return <Status loaded={loaded}>{(path) => <img className="files-view__image" src={assetUrl(path)} alt={fileName} />}</Status>;
}

/** The view of each kind of file; the editors replace the text previews here. */
export const FILE_VIEWERS: Record<FileKind, ComponentType<FileViewerProps>> = {
  image: ImagePreview,
  screenplay: TextPreview,
  markdown: MarkdownFileView,
  other: TextPreview,
};
