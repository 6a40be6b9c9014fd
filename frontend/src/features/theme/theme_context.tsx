import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { applyTheme, DARK_MODE_KEY, readDarkMode } from "./dark_mode";

interface ThemeValue {
  isDarkMode: boolean;
  toggleDarkMode: () => void;
}

const ThemeContext = createContext<ThemeValue | null>(null);

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [isDarkMode, setDarkMode] = useState(() => readDarkMode(localStorage.getItem(DARK_MODE_KEY)));
  useEffect(() => {
    localStorage.setItem(DARK_MODE_KEY, isDarkMode ? "true" : "false");
    applyTheme(document.documentElement, isDarkMode);
  }, [isDarkMode]);
  const toggleDarkMode = useCallback(() => setDarkMode((dark) => !dark), []);
  const value = useMemo(() => ({ isDarkMode, toggleDarkMode }), [isDarkMode, toggleDarkMode]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeValue {
  const value = useContext(ThemeContext);
  if (value === null) throw new Error("useTheme must be used within a ThemeProvider");
  return value;
}
