// The tabs of the settings screen, in their order. A tab joins this table when its page
// exists, so no link or button ever leads to an empty tab.
export interface SettingsTab {
  id: string;
  label: string;
}

export const SETTINGS_TABS: readonly SettingsTab[] = [
  { id: "general", label: "General" },
  { id: "models", label: "Models" },
];

export function hasSettingsTab(id: string): boolean {
  return SETTINGS_TABS.some((tab) => tab.id === id);
}

/** The tab the "tab" query names, else the first. */
export function initialTab(query: string | null): string {
  return query !== null && hasSettingsTab(query) ? query : "general";
}
