// The toolbar over a text selection: block type, marks, link, colours, "Format
// Markdown" and the inline suggestion of the local language model.
import type { Editor } from "@tiptap/core";
import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { useServiceSnapshot } from "../../../ipc/use_service_snapshot";
import { localLlmService } from "../../engines/local_llm_service";
import { formatSelectionAsMarkdown } from "../markdown/format_selection";
import { useClickOutside, useEditorTick } from "../use_editor_tick";
import { BlockTypeMenu } from "./block_type_menu";
import { HIGHLIGHT_COLOURS, TEXT_COLOURS, type Swatch } from "./colours";
import { editLink } from "./link_edit";
import { TOOLBAR_LIFT, TOOLBAR_MARGIN, toolbarTop } from "./toolbar_placement";
import { SuggestionPreview, type Suggestion } from "./suggestion_preview";

type MarkName = "bold" | "italic" | "underline" | "strike" | "code";

const MARKS: Array<{ name: MarkName; title: string; glyph: string }> = [
  { name: "bold", title: "Bold (Cmd+B)", glyph: "B" },
  { name: "italic", title: "Italic (Cmd+I)", glyph: "I" },
  { name: "underline", title: "Underline (Cmd+U)", glyph: "U" },
  { name: "strike", title: "Strikethrough", glyph: "S" },
  { name: "code", title: "Code (Cmd+E)", glyph: "</>" },
];

function toggleMark(editor: Editor, name: MarkName): void {
  editor.chain().focus().toggleMark(name).run();
}

function Palette({ title, swatches, current, onPick, open, onToggle }: { title: string; swatches: Swatch[]; current: string; onPick: (value: string) => void; open: boolean; onToggle: () => void }) {
  return (
    <div className="editor-palette">
      <button type="button" title={title} className="editor-toolbar__button" onClick={onToggle} aria-expanded={open}>
        {title === "Text color" ? "A" : <span className="editor-palette__marker">H</span>}
      </button>
      {open && (
        <div className="editor-popup editor-palette__list" role="menu">
          {swatches.map((swatch) => (
            <button
              key={swatch.label}
              type="button"
              role="menuitem"
              title={swatch.label}
              className={`editor-palette__swatch${swatch.value === current ? " is-current" : ""}`}
              style={{ background: swatch.value === "" ? "transparent" : swatch.value }}
              onClick={() => onPick(swatch.value)}
            >
              {swatch.value === "" ? "∅" : ""}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function SuggestStatus({ onSuggest }: { onSuggest: () => void }) {
  const llm = useServiceSnapshot(localLlmService);
  if (llm.isLoading) return <span className="editor-toolbar__status">{llm.downloadPct === null ? "Loading AI…" : `AI ${llm.downloadPct}%`}</span>;
  if (!llm.isReady) return null;
  return (
    <button type="button" className="editor-toolbar__button" title="Inline suggestion (local AI, offline)" onClick={onSuggest}>
      ✦ Suggest
    </button>
  );
}

export function FormattingToolbar({ editor, projectId, x, y }: { editor: Editor; projectId: string | undefined; x: number; y: number }) {
  useEditorTick(editor);
  const [palette, setPalette] = useState<"text" | "highlight" | null>(null);
  const [suggestion, setSuggestion] = useState<Suggestion | null>(null);
  const running = useRef(false);
  const box = useRef<HTMLDivElement>(null);
  const closePalette = useCallback(() => setPalette(null), []);
  const aboveBottom = y + TOOLBAR_LIFT - TOOLBAR_MARGIN;
  const [placement, setPlacement] = useState({ top: aboveBottom, below: false });
  // Measured after every render: the suggestion's preview makes the toolbar taller.
  useLayoutEffect(() => {
    const element = box.current;
    const container = element?.offsetParent;
    if (!element || !(container instanceof HTMLElement)) return;
    const lineBottom = editor.view.coordsAtPos(editor.state.selection.to).bottom - container.getBoundingClientRect().top + container.scrollTop;
    const next = toolbarTop(aboveBottom, element.offsetHeight, lineBottom, container.scrollTop);
    setPlacement((current) => (current.top === next.top && current.below === next.below ? current : next));
  });
  useClickOutside(box, palette !== null, closePalette);

  const suggest = async () => {
    if (running.current) return;
    const { from, to } = editor.state.selection;
    const original = editor.state.doc.textBetween(from, to, "\n").trim();
    if (original === "") return;
    running.current = true;
    setSuggestion({ original, suggested: null, from, to });
    try {
      const suggested = await localLlmService.suggest(original, projectId ?? null, null);
      setSuggestion(suggested === null || suggested === "" ? null : { original, suggested, from, to });
    } catch {
      setSuggestion(null);
    } finally {
      running.current = false;
    }
  };

  const accept = () => {
    if (suggestion?.suggested == null) return;
    editor.chain().focus().insertContentAt({ from: suggestion.from, to: suggestion.to }, suggestion.suggested).run();
    setSuggestion(null);
  };

  const formatMarkdown = () => {
    const { from, to } = editor.state.selection;
    const html = formatSelectionAsMarkdown(editor.state, from, to);
    if (html !== null) editor.chain().focus().insertContentAt({ from, to }, html, { parseOptions: { preserveWhitespace: false } }).run();
  };

  const textColour = (editor.getAttributes("textStyle").color as string | undefined) ?? "";
  const highlightColour = (editor.getAttributes("highlight").color as string | undefined) ?? "";

  // Anchored by its bottom edge just above the line, so a toolbar wrapped onto two rows
  // in a narrow column grows upwards instead of covering the selection; where that would
  // cut it off at the top of the page, it hangs below the selection instead.
  return (
    <div ref={box} className={`editor-toolbar${placement.below ? "" : " editor-toolbar--above"}`} role="toolbar" aria-label="Formatting" style={{ left: x, top: placement.top }} onMouseDown={(event) => event.target instanceof Element && event.target.closest("button") !== null && event.preventDefault()}>
      <div className="editor-toolbar__row">
        <BlockTypeMenu editor={editor} />
        <span className="editor-toolbar__separator" />
        {MARKS.map((mark) => (
          <button key={mark.name} type="button" title={mark.title} aria-pressed={editor.isActive(mark.name)} className={`editor-toolbar__button editor-toolbar__button--${mark.name}${editor.isActive(mark.name) ? " is-active" : ""}`} onClick={() => toggleMark(editor, mark.name)}>
            {mark.glyph}
          </button>
        ))}
        <span className="editor-toolbar__separator" />
        <button type="button" title="Link (Cmd+K)" className={`editor-toolbar__button${editor.isActive("link") ? " is-active" : ""}`} onClick={() => void editLink(editor)}>
          Link
        </button>
        <span className="editor-toolbar__separator" />
        <Palette
          title="Text color"
          swatches={TEXT_COLOURS}
          current={textColour}
          open={palette === "text"}
          onToggle={() => setPalette((p) => (p === "text" ? null : "text"))}
          onPick={(value) => {
            if (value === "") editor.chain().focus().unsetColor().run();
            else editor.chain().focus().setColor(value).run();
            setPalette(null);
          }}
        />
        <Palette
          title="Highlight"
          swatches={HIGHLIGHT_COLOURS}
          current={highlightColour}
          open={palette === "highlight"}
          onToggle={() => setPalette((p) => (p === "highlight" ? null : "highlight"))}
          onPick={(value) => {
            if (value === "") editor.chain().focus().unsetHighlight().run();
            else editor.chain().focus().setHighlight({ color: value }).run();
            setPalette(null);
          }}
        />
        <span className="editor-toolbar__separator" />
        <button type="button" className="editor-toolbar__button" title="Format Markdown" onClick={formatMarkdown}>
          Format Markdown
        </button>
        <SuggestStatus onSuggest={() => void suggest()} />
      </div>
      {suggestion !== null && <SuggestionPreview suggestion={suggestion} onAccept={accept} onReject={() => setSuggestion(null)} />}
    </div>
  );
}
