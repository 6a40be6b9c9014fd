// The Library: the project's assets filed by section, each section collapsible and
// managed from its own menu, with a card per asset that opens it in the workspace.
import { useEffect, useMemo, useRef, useState } from "react";
import type { AssetCategory } from "../../../bindings/types";
import { Menu, type MenuItem } from "../../../ui/menu";
import { useServiceSnapshot } from "../../../ipc/use_service_snapshot";
import { storyboardCategories } from "../categories_service";
import type { SurfaceViewProps } from "../surface_routes";
import { storyboardAssets } from "./asset_store";
import { emptySectionText, groupBySection, movedSectionIds, readCollapsed, writeCollapsed } from "./library_sections";
import { useManyVersionsReferenceImages } from "./reference_image_hooks";
import { SectionDialog } from "./section_dialog";
import { DEFAULT_SECTION_ICON, sectionIcon } from "./section_icons";
import { useUsageCounts } from "./use_usage_counts";
import { usageText, viewAssets, type ViewAsset } from "./view_assets";
import "./assets.css";

type Dialog = { mode: "create" } | { mode: "edit"; section: AssetCategory } | null;

function AssetCard({ asset, src, onOpen }: { asset: ViewAsset; src: string | null; onOpen: () => void }) {
  const current = asset.versions.find((version) => version.id === asset.currentVersionId);
  return (
    <button type="button" className="sb-lib-card" onClick={onOpen}>
      {src === null ? <span className="sb-lib-card-placeholder">{asset.name}</span> : <img className="sb-lib-card-image" src={src} alt="" />}
      <span className="sb-lib-card-name">{asset.name}</span>
      <span className="sb-lib-card-meta">
        v{current?.versionNumber ?? 1} · {usageText(current?.usedInShotCount ?? 0)}
      </span>
    </button>
  );
}

function SectionMenu({ section, isFirst, isLast, hasAssets, onEdit, onMove, onDelete }: { section: AssetCategory; isFirst: boolean; isLast: boolean; hasAssets: boolean; onEdit: () => void; onMove: (direction: "up" | "down") => void; onDelete: () => void }) {
  const anchor = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  const items: MenuItem[] = [
    { label: "Rename / icon…", onSelect: onEdit },
    { label: "Move up", disabled: isFirst, onSelect: () => onMove("up") },
    { label: "Move down", disabled: isLast, onSelect: () => onMove("down") },
    { separator: true },
    hasAssets ? { label: "Delete (empty it first)", disabled: true } : { label: "Delete section", onSelect: onDelete },
  ];
  return (
    <>
      <button ref={anchor} type="button" className="sb-icon-button" aria-label={`Manage ${section.label} section`} onClick={() => setOpen(!open)}>
        ⋯
      </button>
      <Menu anchor={anchor} items={items} open={open} onClose={() => setOpen(false)} />
    </>
  );
}

export function LibraryView({ projectId, openAsset }: SurfaceViewProps) {
  useEffect(() => storyboardAssets.setProject(projectId), [projectId]);
  const store = useServiceSnapshot(storyboardAssets);
  const { categories } = useServiceSnapshot(storyboardCategories);
  const counts = useUsageCounts();
  const listed = useMemo(() => (store.projectId === projectId ? viewAssets(store.assets, counts) : []), [store.projectId, store.assets, counts, projectId]);
  const groups = useMemo(() => groupBySection(categories, listed), [categories, listed]);
  const cardVersionIds = useMemo(() => [...groups.values()].flat().flatMap((asset) => (asset.currentVersionId === null ? [] : [asset.currentVersionId])), [groups]);
  const images = useManyVersionsReferenceImages(cardVersionIds);
  const [collapsed, setCollapsed] = useState(() => readCollapsed(localStorage, projectId));
  const [dialog, setDialog] = useState<Dialog>(null);

  const toggle = (id: string) => {
    const next = { ...collapsed, [id]: !(collapsed[id] ?? false) };
    setCollapsed(next);
    writeCollapsed(localStorage, projectId, next);
  };
  const create = async (section: AssetCategory) => {
    const created = await storyboardAssets.createAssetInCategory(section);
    if (created !== null) openAsset(created.id);
  };
  const move = (id: string, direction: "up" | "down") => {
    const ids = movedSectionIds(categories, id, direction);
    if (ids !== null) void storyboardCategories.reorder(ids);
  };
  const submitDialog = (label: string, iconKey: string) => {
    if (dialog?.mode === "edit") void storyboardCategories.update(dialog.section.id, { label, iconKey });
    else void storyboardCategories.create(label, iconKey);
    setDialog(null);
  };
  const cardSrc = (asset: ViewAsset) => {
    const starred = asset.currentVersionId === null ? null : images.getStarred(asset.currentVersionId);
    return starred === null ? null : images.getSrc(starred);
  };

  return (
    <div className="sb-lib">
      <h1 className="sb-lib-heading">Library</h1>
      <p className="sb-lib-lede">Reusable characters, places and props — so every generated image stays consistent.</p>
      {categories.map((section, index) => {
        const assets = groups.get(section.id) ?? [];
        const isCollapsed = collapsed[section.id] ?? false;
        const empty = emptySectionText(section);
        return (
          <section key={section.id} className="sb-lib-section">
            <header className="sb-lib-section-header">
              <button type="button" className="sb-lib-toggle" aria-expanded={!isCollapsed} onClick={() => toggle(section.id)}>
                <span aria-hidden="true">{isCollapsed ? "▸" : "▾"}</span>
                <span aria-hidden="true">{sectionIcon(section.iconKey).glyph}</span>
                <span className="sb-lib-section-label">{section.label}</span>
                <span className="sb-lib-count">{assets.length}</span>
              </button>
              <button type="button" className="ui-button ui-button--ghost ui-button--sm" onClick={() => void create(section)}>
                + New
              </button>
              <SectionMenu
                section={section}
                isFirst={index === 0}
                isLast={index === categories.length - 1}
                hasAssets={assets.length > 0}
                onEdit={() => setDialog({ mode: "edit", section })}
                onMove={(direction) => move(section.id, direction)}
                onDelete={() => void storyboardCategories.remove(section.id)}
              />
            </header>
            {isCollapsed ? null : assets.length === 0 ? (
              <div className="sb-lib-empty">
                <p>{empty.description}</p>
                <p className="sb-lib-hint">{empty.hint}</p>
                <button type="button" className="ui-button ui-button--secondary ui-button--sm" onClick={() => void create(section)}>
                  Add to {section.label}
                </button>
              </div>
            ) : (
              <div className="sb-lib-cards">
                {assets.map((asset) => (
                  <AssetCard key={asset.id} asset={asset} src={cardSrc(asset)} onOpen={() => openAsset(asset.id)} />
                ))}
              </div>
            )}
          </section>
        );
      })}
      <button type="button" className="sb-lib-add-section" onClick={() => setDialog({ mode: "create" })}>
        + Add section
      </button>
      {dialog === null ? null : (
        <SectionDialog editing={dialog.mode === "edit" ? { label: dialog.section.label, iconKey: dialog.section.iconKey || DEFAULT_SECTION_ICON } : null} onSubmit={submitDialog} onClose={() => setDialog(null)} />
      )}
    </div>
  );
}
