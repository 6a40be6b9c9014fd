// The project settings screen at "/project/{id}/settings": the settings row read-only,
// edited and saved, the project's times, and its deletion.
import { useEffect, useState } from "react";
import { Link, useNavigate, useParams } from "react-router-dom";
import { deleteProject, getProject, getProjectSettings, saveProjectSettings } from "../../bindings/commands";
import type { Project, ProjectSettings } from "../../bindings/types";
import { ask } from "../../ipc/facilities";
import { Button } from "../../ui/button";
import { Spinner } from "../../ui/spinner";
import { userMessage } from "../shell/error_sentences";
import { ASSISTANT_FIELDS, DETAIL_FIELDS, localTime, SettingsSection } from "./settings_fields";
import { announceSettings } from "./settings_events";
import { saveInputFrom, type SettingsDraft } from "./settings_input";
import "./project.css";

export function ProjectSettingsScreen() {
  const { id = "" } = useParams();
  const navigate = useNavigate();
  const [project, setProject] = useState<Project | null>(null);
  const [settings, setSettings] = useState<ProjectSettings | null>(null);
  const [draft, setDraft] = useState<SettingsDraft>({});
  const [editing, setEditing] = useState(false);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    (async () => {
      const loadedProject = await getProject(id);
      if (loadedProject.status === "error") throw loadedProject.error;
      const loaded = await getProjectSettings(id);
      if (loaded.status === "error") throw loaded.error;
      if (!live) return;
      setProject(loadedProject.data);
      setSettings(loaded.data);
      setDraft(loaded.data ?? {});
    })()
      .catch((failure: unknown) => {
        console.error("Failed to load project settings:", failure);
        if (live) setError(userMessage(failure));
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [id]);

  const save = async () => {
    setSaving(true);
    const result = await saveProjectSettings(saveInputFrom(id, draft)).catch((failure: unknown) => ({ status: "error" as const, error: String(failure) }));
    setSaving(false);
    if (result.status === "error") {
      console.error("Failed to save project settings:", result.error);
      setError(userMessage(result.error));
      return;
    }
    setError(null);
    setSettings(result.data);
    setDraft(result.data);
    setEditing(false);
    announceSettings(result.data);
  };

  const remove = async () => {
    let yes = false;
    try {
      yes = await ask(`Are you sure you want to delete "${project?.name ?? id}"? This action cannot be undone.`, { title: "Delete Project", kind: "warning" });
    } catch (failure) {
      console.error("[ProjectSettingsScreen] the confirmation failed:", failure);
    }
    if (!yes) return;
    setDeleting(true);
    const result = await deleteProject(id).catch((failure: unknown) => ({ status: "error" as const, error: String(failure) }));
    setDeleting(false);
    if (result.status === "error") {
      console.error("Failed to delete project:", result.error);
      setError(userMessage(result.error));
      return;
    }
    navigate("/");
  };

  return (
    <div className="project-screen">
      <header className="project-screen__header">
        <Link to={`/project/${encodeURIComponent(id)}`} className="project-back">
          ← Back
        </Link>
        <div className="project-screen__titles">
          <h1 className="font-display">Project Settings</h1>
          <p className="project-muted">Configure your project preferences and AI settings</p>
        </div>
        {(settings !== null || editing) && (
          <div className="project-row">
            {editing ? (
              <>
                <Button
                  variant="secondary"
                  disabled={saving}
                  onClick={() => {
                    setDraft(settings ?? {});
                    setEditing(false);
                  }}
                >
                  Cancel
                </Button>
                <Button disabled={saving} onClick={() => void save()}>
                  {saving ? "Saving..." : "Save"}
                </Button>
              </>
            ) : (
              <Button variant="secondary" disabled={saving} onClick={() => setEditing(true)}>
                Edit
              </Button>
            )}
          </div>
        )}
      </header>
      {error !== null && (
        <div className="project-error" role="alert">
          <p className="project-error__title">Error</p>
          <p>{error}</p>
        </div>
      )}
      {loading && (
        <div className="project-loading">
          <Spinner size="sm" /> Loading settings...
        </div>
      )}
      {!loading && project !== null && (
        <>
          {settings === null && !editing ? (
            <div className="project-empty">
              <p className="project-empty__title">No Settings Found</p>
              <p className="project-muted">This project doesn&apos;t have any configuration saved yet. This is normal for projects created before the settings feature was added.</p>
              <Button
                onClick={() => {
                  setDraft({});
                  setEditing(true);
                }}
              >
                Create Settings
              </Button>
            </div>
          ) : (
            <>
              <SettingsSection title="Project Details" rows={DETAIL_FIELDS} draft={draft} editing={editing} onChange={setDraft} />
              <SettingsSection title="AI Assistant Preferences" rows={ASSISTANT_FIELDS} draft={draft} editing={editing} onChange={setDraft} />
            </>
          )}
          <section className="project-section">
            <h3 className="project-section__title">Metadata</h3>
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
          <section className="project-section project-danger">
            <h3 className="project-section__title">Danger Zone</h3>
            <p className="project-muted">Once you delete a project, there is no going back. Please be certain.</p>
            <Button variant="danger" disabled={deleting || editing} onClick={() => void remove()}>
              {deleting ? "Deleting..." : "Delete Project"}
            </Button>
          </section>
        </>
      )}
    </div>
  );
}
