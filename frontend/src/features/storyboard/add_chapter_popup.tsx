// The pop-up of "Add chapter": the text documents not laid out yet.
import { useEffect, useRef } from "react";
import type { ProjectFile } from "../../bindings/types";

export interface AddChapterPopupProps {
  files: readonly ProjectFile[] | null;
  onPick: (file: ProjectFile) => void;
  onClose: () => void;
}

export function AddChapterPopup({ files, onPick, onClose }: AddChapterPopupProps) {
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onPointer = (event: PointerEvent) => {
      if (root.current !== null && !root.current.contains(event.target as Node)) onClose();
    };
    document.addEventListener("pointerdown", onPointer);
    return () => document.removeEventListener("pointerdown", onPointer);
  }, [onClose]);
  return (
    <div ref={root} className="sb-popup" role="dialog" aria-label="Add chapter">
      <p className="sb-popup-title">Pick a file from your project</p>
      {files === null && <p className="sb-popup-note">Loading…</p>}
      {files !== null && files.length === 0 && <p className="sb-popup-note">No project files available for a new chapter.</p>}
      {files !== null && files.length > 0 && (
        <ul className="sb-popup-list">
          {files.map((file) => (
            <li key={file.path}>
              <button type="button" className="sb-popup-row" onClick={() => onPick(file)}>
                <span className="sb-popup-name">{file.name}</span>
                <span className="sb-popup-path">{file.path}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
