// The storyboard mode's left panel: the four places of the storyboard.
import { useLocation, useNavigate } from "react-router-dom";
import { activeEntry, NAVIGATOR_ENTRIES, storyboardBase } from "./navigator_entries";
import "./storyboard.css";

export function StoryboardNavigator({ projectId }: { projectId: string }) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const active = activeEntry(pathname);
  return (
    <ul className="sb-navigator" aria-label="Storyboard">
      {NAVIGATOR_ENTRIES.map((entry) => (
        <li key={entry.id}>
          <button
            type="button"
            className={`sb-navigator-entry${active === entry.id ? " sb-navigator-entry--active" : ""}`}
            aria-current={active === entry.id ? "page" : undefined}
            onClick={() => navigate(storyboardBase(projectId) + entry.subPath)}
          >
            {entry.label}
          </button>
        </li>
      ))}
    </ul>
  );
}
