// "Choose from project": the project's rendered images in a wide dialog, one titled
// group per asset or shot; picking one hands it to the workspace.
import { useEffect, useState } from "react";
import { Modal } from "../../../ui/modal";
import { collectProjectImages, groupImages, type ImageGroup, type ProjectImage } from "./project_images";

function Tile({ image, onPick }: { image: ProjectImage; onPick: () => void }) {
  const [failed, setFailed] = useState(false);
  const src = image.thumbSrc !== null && !failed ? image.thumbSrc : image.src;
  return (
    <button type="button" className="sb-picker-tile" title={image.label} onClick={onPick}>
      {src === null ? null : <img src={src} alt="" onError={() => setFailed(true)} />}
      <span>{image.label}</span>
    </button>
  );
}

export function ProjectImagePicker({ projectId, currentVersionId, onClose, onPick }: { projectId: string; currentVersionId: string; onClose: () => void; onPick: (image: { absolutePath: string; label: string }) => void }) {
  const [groups, setGroups] = useState<ImageGroup[] | null>(null);
  useEffect(() => {
    let live = true;
    void collectProjectImages(projectId, currentVersionId).then((images) => {
      if (live) setGroups(groupImages(images));
    });
    return () => {
      live = false;
    };
  }, [projectId, currentVersionId]);
  return (
    <Modal open onClose={onClose} title="Choose from project" size="4xl">
      {groups === null ? (
        <p className="sb-form-muted">Looking through the project…</p>
      ) : groups.length === 0 ? (
        <p className="sb-form-muted">No rendered images in this project yet.</p>
      ) : (
        groups.map((group, index) => (
          <section key={`${group.title}-${index}`} className="sb-picker-group">
            <h4 className="gen-section-heading">{group.title}</h4>
            <div className="sb-picker-tiles">
              {group.images.map((image) => (
                <Tile key={image.id} image={image} onPick={() => onPick({ absolutePath: image.absolutePath, label: image.label })} />
              ))}
            </div>
          </section>
        ))
      )}
    </Modal>
  );
}
