// The theme flag survives reloads in local storage under this key, as "true" or "false".
export const DARK_MODE_KEY = "darkMode";

// Anything but the exact stored "true" means the light theme, so a damaged or
// hand-edited value can never keep the interface from starting.
export function readDarkMode(stored: string | null): boolean {
  return stored === "true";
}

// The dark theme is selected by `data-theme="dark"` on the root element; the
// light theme is the absence of the attribute.
export function applyTheme(root: HTMLElement, isDark: boolean): void {
  if (isDark) {
    root.setAttribute("data-theme", "dark");
  } else {
    root.removeAttribute("data-theme");
  }
}
