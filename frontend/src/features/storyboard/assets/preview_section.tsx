// The asset workspace's Preview: the selected reference image with its actions, and the
// version's sheet of tiles.
import { OutOfMemoryCard } from "./out_of_memory_card";
import { ReferencePreview, SheetTile } from "./reference_preview";
import type { AssetWorkspaceModel } from "./use_asset_workspace";

export function PreviewSection({ workspace }: { workspace: AssetWorkspaceModel }) {
  const { composer, sheet, images, selected, progress } = workspace;
  return (
    <section className="sb-ws-preview-panel">
      <h2>Preview</h2>
      {workspace.oomVisible ? <OutOfMemoryCard sheet={sheet} retry={workspace.send} /> : null}
      <ReferencePreview
        image={selected}
        busy={workspace.inFlight}
        progress={progress}
        actions={{
          regenerate: () => void composer.regenSelected(workspace.context()),
          setAsMain: (imageId) => void sheet.setAsMain(imageId),
          relabel: (imageId, label) => void sheet.relabel(imageId, label),
          contextMenu: composer.handleTileContextMenu,
        }}
      />
      <div className="sb-ws-sheet">
        {images.map((image) => (
          <SheetTile
            key={image.id}
            image={image}
            selected={image.id === selected?.id}
            progress={progress}
            onSelect={() => sheet.select(image.id)}
            onStar={() => void sheet.setAsMain(image.id)}
            onContextMenu={(at) => composer.handleTileContextMenu(at, image.id)}
          />
        ))}
      </div>
    </section>
  );
}
