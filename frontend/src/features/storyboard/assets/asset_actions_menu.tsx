// The asset actions menu of the workspace header: saving a version, the version history
// with renaming and deleting versions, and deleting the asset.
import { useRef, useState } from "react";
import { ask } from "../../../ipc/facilities";
import { Menu, type MenuItem } from "../../../ui/menu";
import type { AssetComposerService } from "./asset_composer_service";
import { storyboardAssets } from "./asset_store";
import { VersionDialog, VersionHistory } from "./version_dialogs";
import { versionName } from "./version_sheet";
import type { ViewAsset, ViewAssetVersion } from "./view_assets";

type Dialog = { kind: "save" } | { kind: "rename"; version: ViewAssetVersion } | { kind: "history" } | null;

export interface AssetActionsMenuProps {
  asset: ViewAsset;
  composer: AssetComposerService;
  inFlight: boolean;
  onGenerate: () => void;
  onDeleted: () => void;
}

export function AssetActionsMenu({ asset, composer, inFlight, onGenerate, onDeleted }: AssetActionsMenuProps) {
  const anchor = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  const [dialog, setDialog] = useState<Dialog>(null);

  const saveVersion = async (label: string) => {
    setDialog(null);
    if (!(await composer.handleSave())) return;
    await storyboardAssets.snapshotAssetVersion(asset.id, label);
  };
  // Renaming steps out of the history and returns to it, so the list shows the new label.
  const rename = async (version: ViewAssetVersion, label: string) => {
    setDialog({ kind: "history" });
    await storyboardAssets.updateVersionLabel(version.id, label);
  };
  const deleteVersion = async (version: ViewAssetVersion) => {
    const confirmed = await ask(`Delete "${versionName(version)}"? Reference images attached to this version will be removed too.`, { title: "Delete Version", kind: "warning" });
    if (confirmed) await storyboardAssets.deleteVersion(version.id);
  };
  const deleteAsset = async () => {
    if (!(await ask(`Delete "${asset.name}"? This removes all versions.`, { title: "Delete Asset", kind: "warning" }))) return;
    composer.discard();
    if (await storyboardAssets.deleteAsset(asset.id)) onDeleted();
  };

  const items: MenuItem[] = [
    { label: "Save version…", description: inFlight ? "wait for the render to finish" : "snapshot", disabled: inFlight, onSelect: () => setDialog({ kind: "save" }) },
    { label: "Version history…", onSelect: () => setDialog({ kind: "history" }) },
    { separator: true },
    { label: "Delete asset", onSelect: () => void deleteAsset() },
  ];

  return (
    <>
      <button ref={anchor} type="button" className="sb-icon-button" title="Asset actions" aria-label="Asset actions" onClick={() => setOpen(!open)}>
        ⋯
      </button>
      <Menu anchor={anchor} items={items} open={open} onClose={() => setOpen(false)} />
      {dialog?.kind === "save" ? <VersionDialog mode="save" assetType={asset.type} initialLabel="" onConfirm={(label) => void saveVersion(label)} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "rename" ? (
        <VersionDialog mode="rename" assetType={asset.type} initialLabel={dialog.version.label} onConfirm={(label) => void rename(dialog.version, label)} onClose={() => setDialog({ kind: "history" })} />
      ) : null}
      {dialog?.kind === "history" ? (
        <VersionHistory
          asset={asset}
          onClose={() => setDialog(null)}
          onRename={(version) => setDialog({ kind: "rename", version })}
          onDelete={(version) => void deleteVersion(version)}
          onGenerate={() => {
            setDialog(null);
            onGenerate();
          }}
        />
      ) : null}
    </>
  );
}
