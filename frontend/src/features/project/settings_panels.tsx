// The parts the settings dialog and the settings screen draw alike: the error and
// loading lines, the project's times and the deletion section.
import type { Project } from "../../bindings/types";
import { Button, type ButtonSize } from "../../ui/button";
import { Spinner } from "../../ui/spinner";
import { localTime } from "./settings_fields";

export function SettingsError({ error }: { error: string | null }) {
  if (error === null) return null;
  return (
    <div className="project-error" role="alert">
      <p className="project-error__title">Error</p>
      <p>{error}</p>
    </div>
  );
}

export function SettingsLoading() {
  return (
    <div className="project-loading">
      <Spinner size="sm" /> Loading settings...
    </div>
  );
}

export function ProjectTimes({ title, project }: { title: string; project: Project }) {
  return (
    <section className="project-section">
      <h3 className="project-section__title">{title}</h3>
      <dl className="project-fields">
        <div className="project-field">
          <dt>Created</dt>
          <dd>{localTime(project.created_at)}</dd>
        </div>
        <div className="project-field">
          <dt>Last Updated</dt>
          <dd>{localTime(project.updated_at)}</dd>
        </div>
      </dl>
    </section>
  );
}

interface DangerZoneProps {
  deleting: boolean;
  /** While the settings are being edited nothing is deleted. */
  editing: boolean;
  size?: ButtonSize;
  onDelete: () => void;
}

export function DangerZone({ deleting, editing, size = "md", onDelete }: DangerZoneProps) {
  return (
    <section className="project-section project-danger">
      <h3 className="project-section__title">Danger Zone</h3>
      <p className="project-muted">Once you delete a project, there is no going back. Please be certain.</p>
      <Button variant="danger" size={size} disabled={deleting || editing} onClick={onDelete}>
        {deleting ? "Deleting..." : "Delete Project"}
      </Button>
    </section>
  );
}
