// The storyboard navigator's entries and which one the path makes active.
export type NavigatorEntryId = "library" | "timeline" | "grid" | "style";

export interface NavigatorEntry {
  id: NavigatorEntryId;
  label: string;
  subPath: string;
}

export const NAVIGATOR_ENTRIES: readonly NavigatorEntry[] = [
  { id: "library", label: "Library", subPath: "/library" },
  { id: "timeline", label: "Shots", subPath: "/timeline" },
  { id: "grid", label: "Watch", subPath: "/grid" },
  { id: "style", label: "Style bible", subPath: "/style" },
];

export function storyboardBase(projectId: string): string {
  return `/project/${encodeURIComponent(projectId)}/storyboard`;
}

/** None inside a workspace; the entry whose sub-path ends the path; else the Shots view. */
export function activeEntry(pathname: string): NavigatorEntryId | null {
  if (pathname.includes("/storyboard/compose/")) return null;
  for (const id of ["style", "grid", "library"] as const) if (pathname.endsWith(`/${id}`)) return id;
  return "timeline";
}
