// The project settings screen at "/project/{id}/settings": the settings row read-only,
// edited and saved, the project's times, and its deletion.
import { useState } from "react";
import { Link, useNavigate, useParams } from "react-router-dom";
import { ask } from "../../ipc/facilities";
import { Button } from "../../ui/button";
import { ASSISTANT_FIELDS, DETAIL_FIELDS, SettingsSection } from "./settings_fields";
import { DangerZone, ProjectTimes, SettingsError, SettingsLoading } from "./settings_panels";
import { useProjectSettings } from "./use_project_settings";
import "./project.css";

export function ProjectSettingsScreen() {
  const { id = "" } = useParams();
  const navigate = useNavigate();
  const { project, settings, draft, setDraft, loading, error, fieldProblem, setFieldProblem, save: saveSettings, remove: deleteThisProject } = useProjectSettings(id);
  const [editing, setEditing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [deleting, setDeleting] = useState(false);

  const save = async () => {
    setSaving(true);
    const saved = await saveSettings(draft);
    setSaving(false);
    if (saved) setEditing(false);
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
    const deleted = await deleteThisProject();
    setDeleting(false);
    if (deleted) navigate("/");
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
                <Button disabled={saving || fieldProblem !== null} onClick={() => void save()}>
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
      <SettingsError error={error} />
      {loading && <SettingsLoading />}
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
              <SettingsSection title="Project Details" rows={DETAIL_FIELDS} draft={draft} editing={editing} onChange={setDraft} onProblem={setFieldProblem} />
              <SettingsSection title="AI Assistant Preferences" rows={ASSISTANT_FIELDS} draft={draft} editing={editing} onChange={setDraft} />
            </>
          )}
          <ProjectTimes title="Metadata" project={project} />
          <DangerZone deleting={deleting} editing={editing} onDelete={() => void remove()} />
        </>
      )}
    </div>
  );
}
