// One chapter of the Shots view: its header and menu, its coverage bar and its cards.
import { useRef, useState } from "react";
import type { StoryboardShot } from "../../bindings/types";
import { Menu } from "../../ui/menu";
import type { ParagraphEntry } from "./document_paragraphs";
import { CoverageBar } from "./coverage_bar";
import { coverageRuns } from "./coverage";
import { ShotCard } from "./shot_card";
import { partnerOf } from "./shot_ranges";
import { chapterTitle, type Chapter } from "./timeline_chapters";

export interface ChapterSectionProps {
  chapter: Chapter;
  shots: readonly StoryboardShot[];
  paragraphs: readonly ParagraphEntry[] | null;
  collapsed: boolean;
  quota: number;
  thumbnailEpoch: number;
  onToggle: () => void;
  onRemove: () => void;
  onNewShot: () => void;
  onOpenShot: (shotId: string) => void;
}

export function ChapterSection({ chapter, shots, paragraphs, collapsed, quota, thumbnailEpoch, onToggle, onRemove, onNewShot, onOpenShot }: ChapterSectionProps) {
  const [menuOpen, setMenuOpen] = useState(false);
  const menuButton = useRef<HTMLButtonElement>(null);
  const shown = shots.slice(0, quota);
  const runs = paragraphs === null || paragraphs.length === 0 ? null : coverageRuns(paragraphs.map((p) => p.id), shots);
  return (
    <section className="sb-chapter">
      <header className="sb-chapter-header">
        <button type="button" className="sb-chapter-toggle" aria-expanded={!collapsed} title={chapter.name} onClick={onToggle}>
          <span className="sb-chapter-name">{chapterTitle(chapter.name)}</span>
          {collapsed && <span className="sb-chapter-count">{shots.length === 1 ? "1 shot" : `${shots.length} shots`}</span>}
        </button>
        <button ref={menuButton} type="button" className="sb-icon-button" aria-label="Chapter actions" aria-haspopup="menu" onClick={() => setMenuOpen(true)}>
          ⋯
        </button>
        <Menu
          anchor={menuButton}
          open={menuOpen}
          onClose={() => setMenuOpen(false)}
          items={[
            { label: collapsed ? "Show shots" : "Hide shots", onSelect: onToggle },
            { label: "Remove chapter", onSelect: onRemove },
          ]}
        />
      </header>
      {runs !== null && paragraphs !== null && <CoverageBar runs={runs} paragraphCount={paragraphs.length} onGap={onNewShot} />}
      {!collapsed && (
        <div className="sb-cards">
          {shown.map((shot) => (
            <ShotCard key={shot.id} shot={shot} paragraphs={paragraphs} paired={partnerOf(shot, shots) !== null} thumbnailEpoch={thumbnailEpoch} onOpen={onOpenShot} />
          ))}
          {shown.length === shots.length && (
            <button type="button" className="sb-card sb-card--new" onClick={onNewShot}>
              <span className="sb-card-name">New shot</span>
              <span className="sb-card-beat">Anchor it to a paragraph range</span>
            </button>
          )}
        </div>
      )}
    </section>
  );
}
