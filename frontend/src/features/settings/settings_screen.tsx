// The application-wide settings at "/settings"; "?tab=" picks the first tab shown.
import { useState } from "react";
import { useSearchParams } from "react-router-dom";
import { GeneralSettingsPage } from "./general_settings_page";
import { ModelsSettingsPage } from "./models_settings_page";
import { initialTab, SETTINGS_TABS } from "./settings_tabs";
import "./settings.css";

const TAB_ICONS: Record<string, string> = { general: "⚙", models: "▦" };

export function SettingsScreen() {
  const [params] = useSearchParams();
  // Read once: changing tabs does not change the address.
  const [tab, setTab] = useState(() => initialTab(params.get("tab")));
  return (
    <div className="settings-screen">
      <nav className="settings-tabs" aria-label="Settings">
        <h1 className="settings-tabs__title font-display">Settings</h1>
        {SETTINGS_TABS.map((entry) => (
          <button
            key={entry.id}
            type="button"
            className={`settings-tab${entry.id === tab ? " settings-tab--active" : ""}`}
            aria-current={entry.id === tab ? "page" : undefined}
            onClick={() => setTab(entry.id)}
          >
            <span aria-hidden="true">{TAB_ICONS[entry.id]}</span>
            {entry.label}
          </button>
        ))}
      </nav>
      <div className="settings-content">
        {tab === "general" && <GeneralSettingsPage />}
        {tab === "models" && <ModelsSettingsPage />}
      </div>
    </div>
  );
}
