import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { BrowserRouter } from "react-router-dom";
import { getTelemetryConsent } from "./bindings/commands";
import { App } from "./app";
import "./index.css";
import { Auth } from "./features/account/auth";
import { holdClicksBehindKeys } from "./features/document_views/keys_before_clicks";
import { ErrorBoundary } from "./features/shell/error_boundary";
import { applyTheme, DARK_MODE_KEY, readDarkMode } from "./features/theme/dark_mode";
import { ThemeProvider } from "./features/theme/theme_context";
import "./ipc/native_channel";

// The stored theme applies before the first render so neither theme flashes.
applyTheme(document.documentElement, readDarkMode(localStorage.getItem(DARK_MODE_KEY)));

// A click that would close a document waits for the keys typed into it before the click.
holdClicksBehindKeys();

// Account check and consent read run side by side. No crash-report endpoint is
// configured for this build, so the consent is read and nothing is initialised.
void Auth.initialize();
getTelemetryConsent().catch((error: unknown) => console.warn("[telemetry] consent read failed:", error));

const root = document.getElementById("root");
if (root === null) {
  throw new Error('index.html has no element with id "root"');
}

createRoot(root).render(
  <StrictMode>
    <ErrorBoundary scope="app">
      <ThemeProvider>
        <BrowserRouter>
          <App />
        </BrowserRouter>
      </ThemeProvider>
    </ErrorBoundary>
  </StrictMode>,
);
