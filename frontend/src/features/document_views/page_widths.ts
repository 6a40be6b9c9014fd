// The editor page widths: the column a document's text is limited to.
export interface PageWidth {
  id: string;
  label: string;
  /** Pixels; null for the full width. */
  width: number | null;
}

/** In the order menus and selects offer them. */
export const PAGE_WIDTHS: PageWidth[] = [
  { id: "medium", label: "Medium/Blog", width: 680 },
  { id: "full", label: "Full Width", width: null },
  { id: "6x9_trade", label: "6x9 Trade", width: 450 },
  { id: "trade_paperback", label: "Trade Paperback", width: 432 },
  { id: "mass_market", label: "Mass Market", width: 408 },
];

export const DEFAULT_PAGE_WIDTH = "medium";

const FULL = PAGE_WIDTHS[1] as PageWidth;

/** The width of an id; a missing id is the default, an unknown one the full width. */
export function pageWidthOf(id: string | null | undefined): PageWidth {
  const wanted = id === null || id === undefined || id === "" ? DEFAULT_PAGE_WIDTH : id;
  return PAGE_WIDTHS.find((entry) => entry.id === wanted) ?? FULL;
}

/** "Medium/Blog (680px)", or the label alone for the full width. */
export function pageWidthChoiceLabel(entry: PageWidth): string {
  return entry.width === null ? entry.label : `${entry.label} (${entry.width}px)`;
}

/** The CSS limit of the text column. */
export function pageWidthLimit(id: string | null | undefined): string {
  const width = pageWidthOf(id).width;
  return width === null ? "none" : `${width}px`;
}
