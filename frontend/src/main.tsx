import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { BrowserRouter } from "react-router-dom";
import { App } from "./app";
import "./index.css";
import { applyTheme, DARK_MODE_KEY, readDarkMode } from "./features/theme/dark_mode";

applyTheme(document.documentElement, readDarkMode(localStorage.getItem(DARK_MODE_KEY)));

const root = document.getElementById("root");
if (root === null) {
  throw new Error('index.html has no element with id "root"');
}

createRoot(root).render(
  <StrictMode>
    <BrowserRouter>
      <App />
    </BrowserRouter>
  </StrictMode>,
);
