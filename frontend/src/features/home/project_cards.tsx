import { Link } from "react-router-dom";
import type { Project } from "../../bindings/types";
import { LAST_MODE_KEY_PREFIX, projectOpenPath } from "../frame/editor_mode";
import { projectTypeLabel } from "../project/project_types";
import { typeTone } from "./project_list";
import { relativeTime } from "./relative_time";

function openPath(projectId: string): string {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(LAST_MODE_KEY_PREFIX + projectId);
  } catch {
    stored = null;
  }
  return projectOpenPath(projectId, stored);
}

/** The badge text of a type: its label, the id itself when outside the table, "Project" when unknown. */
export function typeName(type: string | null | undefined): string {
  if (type === null || type === undefined || type === "") return "Project";
  return projectTypeLabel(type) ?? type.charAt(0).toUpperCase() + type.slice(1);
}

function TypeBadge({ type }: { type: string | null | undefined }) {
  return <span className={`home-badge home-tone--${typeTone(type)}`}>{typeName(type)}</span>;
}

function CardArt({ name, type }: { name: string; type: string | null | undefined }) {
  return (
    <div className={`home-art home-tone--${typeTone(type)}`} aria-hidden="true">
      <span className="home-art__label font-display">{name}</span>
    </div>
  );
}

export function FeaturedCard({ project, type, now }: { project: Project; type: string | null | undefined; now: Date }) {
  return (
    <Link className="home-featured" to={openPath(project.id)}>
      <CardArt name={project.name} type={type} />
      <div className="home-featured__body">
        <div className="home-featured__badges">
          <TypeBadge type={type} />
          <span className="home-badge home-badge--plain">Last opened</span>
        </div>
        <h3 className="home-featured__name font-display">{project.name}</h3>
        <p className="home-meta">{`Updated ${relativeTime(new Date(project.updated_at), now).toLowerCase()}`}</p>
        <span className="ui-button ui-button--primary ui-button--md home-featured__resume">Resume</span>
      </div>
    </Link>
  );
}

export function ProjectCard({ project, type, now }: { project: Project; type: string | null | undefined; now: Date }) {
  return (
    <Link className="home-project" to={openPath(project.id)}>
      <CardArt name={project.name} type={type} />
      <div className="home-project__body">
        <h3 className="home-project__name">{project.name}</h3>
        <div className="home-project__meta">
          <TypeBadge type={type} />
          <span className="home-meta">{relativeTime(new Date(project.updated_at), now)}</span>
        </div>
      </div>
    </Link>
  );
}

export function StartNewCard({ onOpen }: { onOpen: () => void }) {
  return (
    <button type="button" className="home-project home-project--new" onClick={onOpen}>
      <span className="home-project__plus" aria-hidden="true">
        +
      </span>
      <span className="home-project__name">Start new project</span>
      <span className="home-meta">Bring your next idea to life</span>
      <span className="home-project__chips">
        {["Novel", "Screenplay", "Audiobook"].map((chip) => (
          <span key={chip} className="home-badge home-badge--plain">
            {chip}
          </span>
        ))}
      </span>
    </button>
  );
}
