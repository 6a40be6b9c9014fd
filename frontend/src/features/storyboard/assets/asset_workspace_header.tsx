// The asset workspace's top bar: back to the Library, the name, saving and the actions menu.
import { AssetActionsMenu } from "./asset_actions_menu";
import type { AssetWorkspaceModel } from "./use_asset_workspace";
import type { ViewAsset } from "./view_assets";

export function AssetWorkspaceHeader({ workspace, asset, sectionLabel, assetDeleted }: { workspace: AssetWorkspaceModel; asset: ViewAsset; sectionLabel: string; assetDeleted: () => void }) {
  const { composer, state } = workspace;
  return (
    <header className="sb-ws-header">
      <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={() => void workspace.leave()}>
        ← Library
      </button>
      <span className="gen-section-heading">{sectionLabel} workspace</span>
      <h1>{state.name.trim() === "" ? <span className="sb-form-muted">New asset</span> : state.name}</h1>
      {workspace.isStyle ? null : (
        <>
          <button
            type="button"
            className="ui-button ui-button--primary ui-button--sm"
            disabled={!state.dirty || state.saving}
            title={state.dirty ? "Save changes to current version" : "No changes"}
            onClick={() => void composer.handleSave()}
          >
            {state.saving ? "Saving..." : state.dirty ? "Save Asset" : "Saved"}
          </button>
          <AssetActionsMenu asset={asset} composer={composer} inFlight={workspace.inFlight} onGenerate={workspace.send} onDeleted={assetDeleted} />
        </>
      )}
    </header>
  );
}
