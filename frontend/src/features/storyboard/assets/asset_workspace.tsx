// One asset's workspace: its definition on the left (saved to the current version), the
// selected reference image with its actions on the right, the version's sheet of images
// and a bar with the reference prompt and the send button.
import { useEffect, useMemo, useState } from "react";
import type { AssetReferenceImage } from "../../../bindings/types";
import { useServiceSnapshot } from "../../engines/use_service";
import { storyboardCategories } from "../categories_service";
import type { SurfaceViewProps } from "../surface_views";
import { storyboardAssets } from "./asset_store";
import { ReferenceSheetController } from "./reference_sheet_controller";
import { useUsageCounts } from "./use_usage_counts";
import { viewAssets, type ViewAsset } from "./view_assets";
import "./assets.css";

interface Definition {
  name: string;
  description: string;
  visualReferencePrompt: string;
  shotPrompt: string;
}

function ImageTile({ image, src, selected, onSelect }: { image: AssetReferenceImage; src: string | null; selected: boolean; onSelect: () => void }) {
  return (
    <button type="button" className={selected ? "sb-ws-tile sb-ws-tile--on" : "sb-ws-tile"} title={image.label} onClick={onSelect}>
      {image.status === "generating" ? <span className="sb-form-muted">Generating…</span> : image.status === "error" ? <span className="sb-ws-error">!</span> : src === null ? null : <img src={src} alt="" />}
      {image.starred ? <span className="sb-ws-star">★</span> : null}
      {image.locked ? <span className="sb-ws-lock">🔒</span> : null}
    </button>
  );
}

function Preview({ image, sheet, busy }: { image: AssetReferenceImage | null; sheet: ReferenceSheetController; busy: boolean }) {
  const [label, setLabel] = useState(image?.label ?? "");
  useEffect(() => setLabel(image?.label ?? ""), [image?.id, image?.label]);
  if (image === null) return <p className="sb-form-muted">No reference images yet. Compose the prompt below, then send.</p>;
  const src = storyboardAssets.getReferenceImageSrc(image);
  const size = image.width !== null && image.width !== undefined && image.height !== null && image.height !== undefined ? ` · ${image.width}×${image.height}` : "";
  return (
    <div className="sb-ws-preview">
      <p className="sb-ws-caption">
        {image.label}
        {size}
        {image.starred ? " · starred" : ""}
      </p>
      {image.status === "error" ? (
        <p className="sb-ws-error">{image.errorMessage ?? "Generation failed"}</p>
      ) : image.status === "generating" ? (
        <p className="sb-form-muted">Generating {image.label}…</p>
      ) : src === null ? null : (
        <img className="sb-ws-image" src={src} alt={image.label} />
      )}
      <div className="sb-ws-actions">
        <button
          type="button"
          className="ui-button ui-button--secondary ui-button--sm"
          disabled={image.locked || busy}
          title={image.locked ? "This image is locked. Unlock to regenerate." : `Re-generate ${image.label} using the same input reference`}
          onClick={() => void sheet.regenerateSelected({ prompt: image.promptUsed ?? "", seed: null, quality: null })}
        >
          {image.label === "" ? "Re-gen selected" : `Re-gen ${image.label}`}
        </button>
        {image.starred ? (
          <span className="sb-chip" title="Main reference — the input for the next generation.">
            Main reference
          </span>
        ) : (
          <button type="button" className="ui-button ui-button--ghost ui-button--sm" title="Use as main reference (input for next gen)" onClick={() => void sheet.setAsMain(image.id)}>
            Set as main
          </button>
        )}
        <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={() => void sheet.toggleLock(image.id)}>
          {image.locked ? "Unlock" : "Lock"}
        </button>
        <button type="button" className="ui-button ui-button--ghost ui-button--sm" disabled={image.locked} onClick={() => void sheet.remove(image.id)}>
          Delete
        </button>
      </div>
      <label className="sb-ws-field">
        <span>Label</span>
        <input value={label} onChange={(event) => setLabel(event.target.value)} onBlur={() => (label.trim() !== image.label ? void sheet.relabel(image.id, label) : undefined)} />
      </label>
    </div>
  );
}

function Workspace({ asset, versionId, back }: { asset: ViewAsset; versionId: string; back: () => void }) {
  const version = asset.versions.find((candidate) => candidate.id === versionId);
  const stored: Definition = { name: asset.name, description: version?.description ?? "", visualReferencePrompt: version?.visualReferencePrompt ?? "", shotPrompt: version?.shotPrompt ?? "" };
  const [definition, setDefinition] = useState(stored);
  const [saving, setSaving] = useState(false);
  const [useStarred, setUseStarred] = useState(false);
  const sheet = useMemo(() => new ReferenceSheetController(storyboardAssets, versionId), [versionId]);
  useEffect(() => () => sheet.dispose(), [sheet]);
  useEffect(() => void storyboardAssets.loadReferenceImages(versionId), [versionId]);
  useServiceSnapshot(storyboardAssets);
  const { selectedId, oomVisible } = useServiceSnapshot(sheet);
  const images = sheet.images();
  const busy = sheet.inFlight();
  const selected = images.find((image) => image.id === selectedId) ?? images[0] ?? null;
  const starred = images.find((image) => image.starred) ?? null;
  const isStyle = asset.type === "style";
  const dirty = !isStyle && (Object.keys(stored) as Array<keyof Definition>).some((key) => stored[key] !== definition[key]);
  const set = (key: keyof Definition) => (event: { target: { value: string } }) => setDefinition({ ...definition, [key]: event.target.value });

  const save = async () => {
    if (!dirty || version === undefined) return;
    setSaving(true);
    const name = definition.name.trim() === "" ? (asset.name.trim() === "" ? "Untitled" : asset.name) : definition.name.trim();
    await storyboardAssets.updateCurrentVersion({ assetId: asset.id, versionId, name, description: definition.description, visualReferencePrompt: definition.visualReferencePrompt, shotPrompt: definition.shotPrompt, tags: version.tags, changeNote: "", loraBinding: null });
    setSaving(false);
  };
  const send = () => void sheet.generateNext({ prompt: definition.visualReferencePrompt, useStarredAsInput: useStarred, seed: null, quality: null });

  return (
    <div
      className="sb-ws"
      onKeyDown={(event) => {
        if (event.key === "Enter" && (event.ctrlKey || event.metaKey) && !busy) send();
      }}
    >
      <header className="sb-ws-header">
        <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={back}>
          ← Library
        </button>
        <h1>{definition.name === "" ? <span className="sb-form-muted">New asset</span> : definition.name}</h1>
        {isStyle ? null : (
          <button type="button" className="ui-button ui-button--primary ui-button--sm" disabled={!dirty || saving} title={dirty ? "Save changes to current version" : "No changes"} onClick={() => void save()}>
            {saving ? "Saving..." : dirty ? "Save Asset" : "Saved"}
          </button>
        )}
      </header>
      <div className="sb-ws-columns">
        <section className="sb-ws-definition">
          <h2>Definition</h2>
          <label className="sb-ws-field">
            <span>Name</span>
            <input value={definition.name} placeholder="Elara, The Cracked Mug, Iron Seal..." disabled={isStyle} onChange={set("name")} />
          </label>
          <label className="sb-ws-field">
            <span>Description</span>
            <textarea rows={3} value={definition.description} placeholder="Who or what is this? What stays consistent across shots?" disabled={isStyle} onChange={set("description")} />
          </label>
          <label className="sb-ws-field">
            <span>Shot prompt</span>
            <input value={definition.shotPrompt} placeholder={'Substituted for the name in shot prompts (e.g. "a tall woman with auburn hair"). Leave blank to use the name.'} disabled={isStyle} onChange={set("shotPrompt")} />
            <small className="sb-form-muted">Used by the Shot Composer when this asset is bound as subject, location, or item.</small>
          </label>
        </section>
        <section className="sb-ws-preview-panel">
          <h2>Preview</h2>
          {oomVisible ? (
            <div className="sb-ws-oom" role="alert">
              <p>Your computer ran out of memory while generating.</p>
              <p>Close other apps and try again, or switch to a faster style.</p>
            </div>
          ) : null}
          <Preview image={selected} sheet={sheet} busy={busy} />
          <div className="sb-ws-sheet">
            {images.map((image) => (
              <ImageTile key={image.id} image={image} src={storyboardAssets.getReferenceImageSrc(image)} selected={image.id === selected?.id} onSelect={() => sheet.select(image.id)} />
            ))}
          </div>
        </section>
      </div>
      <footer className="sb-ws-composer">
        <label className="sb-ws-field sb-ws-prompt">
          <span>Reference prompt</span>
          <textarea rows={2} value={definition.visualReferencePrompt} placeholder="The prompt used to generate standalone images on a neutral backdrop." disabled={isStyle} onChange={set("visualReferencePrompt")} />
        </label>
        <div className="sb-ws-composer-side">
          <button type="button" className="ui-button ui-button--secondary ui-button--sm" onClick={() => void sheet.upload()}>
            Upload reference
          </button>
          {starred === null ? null : (
            <label title="img2img — the starred image is the input reference for the next generation">
              <input type="checkbox" checked={useStarred} onChange={(event) => setUseStarred(event.target.checked)} /> Match the starred image's identity (slower, more consistent)
            </label>
          )}
          <button
            type="button"
            className="ui-button ui-button--primary ui-button--md"
            disabled={busy}
            title={busy ? "Already generating — wait for it to finish" : images.length === 0 ? (asset.type === "location" ? "Generate first establishing shot" : "Generate first reference") : "Generate next pose"}
            onClick={send}
          >
            {busy ? "Generating…" : "Send"}
          </button>
        </div>
      </footer>
    </div>
  );
}

export function AssetWorkspace({ projectId, route, back }: SurfaceViewProps) {
  useEffect(() => storyboardAssets.setProject(projectId), [projectId]);
  const store = useServiceSnapshot(storyboardAssets);
  useServiceSnapshot(storyboardCategories);
  const counts = useUsageCounts();
  const assetId = route.view === "asset" ? route.assetId : "";
  const asset = useMemo(() => viewAssets(store.assets, counts).find((candidate) => candidate.id === assetId) ?? null, [store.assets, counts, assetId]);
  const goBack = () => (window.history.length > 1 ? window.history.back() : back());
  if (asset === null) {
    if (store.loadingAssets || store.projectId !== projectId) return <p className="sb-form-muted">Loading…</p>;
    return (
      <div className="sb-ws">
        <p>This asset no longer exists. It may have been deleted.</p>
        <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={goBack}>
          Back
        </button>
      </div>
    );
  }
  if (asset.currentVersionId === null) return <p className="sb-form-muted">This asset has no versions yet.</p>;
  return <Workspace key={asset.currentVersionId} asset={asset} versionId={asset.currentVersionId} back={goBack} />;
}
