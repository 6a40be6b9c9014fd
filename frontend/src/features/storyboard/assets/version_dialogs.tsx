// Naming a version (saving a snapshot or renaming one) and the version history: every
// version with its label, date and usage, and the selected one's sheet and definition.
import { useEffect, useRef, useState } from "react";
import { Modal } from "../../../ui/modal";
import { Menu, type MenuItem } from "../../../ui/menu";
import { versionLabelPlaceholder } from "./composer_rules";
import { useVersionReferenceImages } from "./reference_image_hooks";
import { storyboardAssets } from "./asset_store";
import { versionDate, versionSheet } from "./version_sheet";
import { usageText, type ViewAsset, type ViewAssetVersion } from "./view_assets";

export type VersionDialogMode = "save" | "rename";

const DIALOG_TEXT: Record<VersionDialogMode, { title: string; text: string; button: string }> = {
  save: { title: "Name this version", text: "A fresh draft will continue from here. Reference images stay on the snapshot you're saving.", button: "Save Version" },
  rename: { title: "Rename version", text: "Pick a short label that helps you tell versions apart later.", button: "Save" },
};

export function VersionDialog({ mode, assetType, initialLabel, onConfirm, onClose }: { mode: VersionDialogMode; assetType: string; initialLabel: string; onConfirm: (label: string) => void; onClose: () => void }) {
  const [label, setLabel] = useState(initialLabel);
  const field = useRef<HTMLInputElement>(null);
  const text = DIALOG_TEXT[mode];
  const confirm = () => onConfirm(label.trim());
  return (
    <Modal open onClose={onClose} title={text.title} initialFocus={field}>
      <p>{text.text}</p>
      <input
        ref={field}
        className="sb-form-input"
        aria-label="Version label"
        value={label}
        placeholder={versionLabelPlaceholder(assetType)}
        onChange={(event) => setLabel(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            confirm();
          }
        }}
      />
      <div className="sb-lib-dialog-actions">
        <button type="button" className="ui-button ui-button--secondary ui-button--sm" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="ui-button ui-button--primary ui-button--sm" onClick={confirm}>
          {text.button}
        </button>
      </div>
    </Modal>
  );
}

function VersionMenu({ version, onRename, onDelete }: { version: ViewAssetVersion; onRename: () => void; onDelete: () => void }) {
  const anchor = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  const first = version.versionNumber === 1;
  const items: MenuItem[] = [{ label: version.label.trim() === "" ? "Name version" : "Rename", onSelect: onRename }, ...(first ? [] : [{ label: "Delete", onSelect: onDelete }])];
  return (
    <>
      <button ref={anchor} type="button" className="sb-icon-button" title={first ? "Rename" : "Version actions"} aria-label={first ? "Rename" : "Version actions"} onClick={() => setOpen(!open)}>
        ⋯
      </button>
      <Menu anchor={anchor} items={items} open={open} onClose={() => setOpen(false)} />
    </>
  );
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className="sb-history-row">
      <span className="gen-section-heading">{label}</span>
      <span>{value.trim() === "" ? "—" : value}</span>
    </div>
  );
}

function VersionDetail({ asset, version, isCurrent, onGenerate }: { asset: ViewAsset; version: ViewAssetVersion; isCurrent: boolean; onGenerate: (() => void) | null }) {
  const { images } = useVersionReferenceImages(version.id);
  const sheet = versionSheet(images, onGenerate !== null);
  const empty = sheet.starred === null && sheet.recent.length === 0;
  const src = (image: Parameters<typeof storyboardAssets.getReferenceImageSrc>[0]) => storyboardAssets.getReferenceImageSrc(image) ?? undefined;
  return (
    <div className="sb-history-detail">
      <h3>
        v{version.versionNumber} {isCurrent ? <span className="sb-chip">current</span> : null}
      </h3>
      {version.changeNote === "" ? null : <p className="sb-form-muted">{version.changeNote}</p>}
      <p className="sb-form-muted">{usageText(version.usedInShotCount)}</p>
      {empty ? (
        onGenerate === null ? (
          <p className="sb-form-muted">This version has no reference images.</p>
        ) : (
          <>
            <p className="sb-form-muted">{asset.type === "character" ? "Generate 4 to 6 reference images to confirm the look before composing shots." : "Generate establishing shots of this place before composing shots."}</p>
            <button type="button" className="sb-history-add" onClick={onGenerate}>
              Generate sheet
            </button>
          </>
        )
      ) : (
        <>
          {sheet.starred === null ? null : (
            <figure className="sb-history-starred">
              <figcaption className="gen-section-heading">Starred</figcaption>
              <img src={src(sheet.starred)} alt={sheet.starred.label} />
              <p className="gen-hint">New generations start from the starred image — star your best on-model image.</p>
            </figure>
          )}
          <span className="gen-section-heading">Recent</span>
          <div className="sb-ws-sheet">
            {sheet.recent.map((image) => (
              <img key={image.id} className="sb-history-thumb" src={src(image)} alt={image.label} />
            ))}
            {onGenerate === null ? null : (
              <button type="button" className="sb-history-add" title="Generate another reference" onClick={onGenerate}>
                +
              </button>
            )}
          </div>
        </>
      )}
      <Row label="Description" value={version.description} />
      <Row label="Reference" value={version.visualReferencePrompt} />
      <Row label="Shot prompt" value={version.shotPrompt} />
      <div className="sb-history-row">
        <span className="gen-section-heading">Tags</span>
        {version.tags.length === 0 ? (
          <span>—</span>
        ) : (
          <span className="gen-chip-row">
            {version.tags.map((tag) => (
              <span key={tag} className="sb-chip">
                {tag}
              </span>
            ))}
          </span>
        )}
      </div>
      {isCurrent ? <p className="gen-hint">Editing happens in the workspace behind this dialog — this is the version it saves to.</p> : null}
    </div>
  );
}

export interface VersionHistoryProps {
  asset: ViewAsset;
  onClose: () => void;
  onRename: (version: ViewAssetVersion) => void;
  onDelete: (version: ViewAssetVersion) => void;
  onGenerate: () => void;
}

export function VersionHistory({ asset, onClose, onRename, onDelete, onGenerate }: VersionHistoryProps) {
  const [selectedId, setSelectedId] = useState(asset.currentVersionId);
  useEffect(() => {
    if (!asset.versions.some((version) => version.id === selectedId)) setSelectedId(asset.currentVersionId);
  }, [asset, selectedId]);
  const selected = asset.versions.find((version) => version.id === selectedId) ?? null;
  return (
    <Modal open onClose={onClose} title={`${asset.name} — version history`} size="4xl">
      {asset.versions.length === 0 ? (
        <p className="sb-form-muted">This asset has no versions yet.</p>
      ) : (
        <div className="sb-history">
          <ul className="sb-history-list">
            {asset.versions.map((version) => {
              const current = version.id === asset.currentVersionId;
              return (
                <li key={version.id} className={version.id === selectedId ? "sb-history-item sb-history-item--on" : "sb-history-item"}>
                  <button type="button" className="sb-history-pick" onClick={() => setSelectedId(version.id)}>
                    <span className={current ? "sb-history-dot sb-history-dot--current" : "sb-history-dot"} aria-hidden="true" />
                    <span>v{version.versionNumber}</span>
                    {version.label === "" ? null : <span>{version.label}</span>}
                    <span className="sb-form-muted">{versionDate(version.createdAt)}</span>
                    {version.label === "" && version.changeNote !== "" ? <span className="sb-form-muted">{version.changeNote}</span> : null}
                    <span className="sb-form-muted">used: {version.usedInShotCount}</span>
                  </button>
                  <VersionMenu version={version} onRename={() => onRename(version)} onDelete={() => onDelete(version)} />
                </li>
              );
            })}
          </ul>
          {selected === null ? null : <VersionDetail asset={asset} version={selected} isCurrent={selected.id === asset.currentVersionId} onGenerate={selected.id === asset.currentVersionId ? onGenerate : null} />}
        </div>
      )}
    </Modal>
  );
}
