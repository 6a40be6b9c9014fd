// The project settings dialog of the project menu: details and preferences, the
// assistant's prompt templates, the knowledge base and the project's deletion.
import { useEffect, useState } from "react";
import { deleteProject, getLlmContext, getProject, getProjectSettings, saveProjectSettings } from "../../bindings/commands";
import type { ContextType, Project, ProjectSettings } from "../../bindings/types";
import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { Spinner } from "../../ui/spinner";
import { ConfirmService } from "../shell/confirm_service";
import { userMessage } from "../shell/error_sentences";
import { KnowledgeBaseCard } from "./knowledge_base_card";
import { LlmContextEditor } from "./llm_context_editor";
import { ASSISTANT_FIELDS, DETAIL_FIELDS, localTime, SettingsSection } from "./settings_fields";
import { announceSettings } from "./settings_events";
import { saveInputFrom, type SettingsDraft } from "./settings_input";
import { isUnavailable } from "./unavailable";

const DIALOG_ASSISTANT_FIELDS = ASSISTANT_FIELDS.filter((row) => row.id === "ai_style" || row.id === "enable_tts");

interface Props {
  projectId: string;
  onClose: () => void;
  onDeleted: () => void;
  onSaved: (saved: ProjectSettings) => void;
}

export function ProjectSettingsDialog({ projectId, onClose, onDeleted, onSaved }: Props) {
  const [project, setProject] = useState<Project | null>(null);
  const [settings, setSettings] = useState<ProjectSettings | null>(null);
  const [draft, setDraft] = useState<SettingsDraft>({});
  const [loading, setLoading] = useState(true);
  const [editing, setEditing] = useState(false);
  const [busy, setBusy] = useState<"saving" | "creating" | "deleting" | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [templatesOffered, setTemplatesOffered] = useState(false);
  const [template, setTemplate] = useState<ContextType | null>(null);

  useEffect(() => {
    let live = true;
    (async () => {
      const loadedProject = await getProject(projectId);
      if (loadedProject.status === "error") throw loadedProject.error;
      const loaded = await getProjectSettings(projectId);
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
    // The templates are offered only where the assistant answers for them.
    getLlmContext(projectId, "Inline").then(
      (result) => live && setTemplatesOffered(result.status === "ok" || !isUnavailable(result.error)),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [projectId]);

  const save = async (from: SettingsDraft, mode: "saving" | "creating") => {
    setBusy(mode);
    const result = await saveProjectSettings(saveInputFrom(projectId, from)).catch((failure: unknown) => ({ status: "error" as const, error: String(failure) }));
    setBusy(null);
    if (result.status === "error") {
      console.error("Failed to save project settings:", result.error);
      setError(userMessage(result.error));
      return;
    }
    setError(null);
    setSettings(result.data);
    setDraft(result.data);
    setEditing(mode === "creating");
    onSaved(result.data);
    announceSettings(result.data);
  };

  const remove = async () => {
    const yes = await ConfirmService.confirm({
      title: "Delete Project?",
      message: `Are you sure you want to delete "${project?.name ?? projectId}"? This action cannot be undone.`,
      confirmLabel: "Confirm Delete",
      confirmVariant: "danger",
    });
    if (!yes) return;
    setBusy("deleting");
    const result = await deleteProject(projectId).catch((failure: unknown) => ({ status: "error" as const, error: String(failure) }));
    setBusy(null);
    if (result.status === "error") {
      console.error("Failed to delete project:", result.error);
      setError(userMessage(result.error));
      return;
    }
    onDeleted();
  };

  return (
    <Modal open title="Project Settings" size="3xl" onClose={onClose}>
      <div className="project-settings">
        <div className="project-settings__header">
          <p className="project-muted">Configure your project preferences</p>
          {settings !== null && !editing && (
            <Button size="sm" variant="secondary" onClick={() => setEditing(true)}>
              Edit
            </Button>
          )}
          {settings !== null && editing && (
            <div className="project-row">
              <Button
                size="sm"
                variant="secondary"
                disabled={busy === "saving"}
                onClick={() => {
                  setDraft(settings);
                  setEditing(false);
                }}
              >
                Cancel
              </Button>
              <Button size="sm" disabled={busy === "saving"} onClick={() => void save(draft, "saving")}>
                {busy === "saving" ? "Saving..." : "Save"}
              </Button>
            </div>
          )}
        </div>
        {error !== null && (
          <div className="project-error" role="alert">
            <p className="project-error__title">Error</p>
            <p>{error}</p>
          </div>
        )}
        {loading ? (
          <div className="project-loading">
            <Spinner size="sm" /> Loading settings...
          </div>
        ) : (
          project !== null && (
            <>
              {settings === null ? (
                <div className="project-empty">
                  <p className="project-empty__title">No Settings Found</p>
                  <p className="project-muted">This project doesn&apos;t have any configuration saved yet.</p>
                  <Button size="sm" disabled={busy === "creating"} onClick={() => void save({}, "creating")}>
                    {busy === "creating" ? "Creating..." : "Create Settings"}
                  </Button>
                </div>
              ) : (
                <>
                  <SettingsSection title="Project Details" rows={DETAIL_FIELDS} draft={draft} editing={editing} onChange={setDraft} />
                  <SettingsSection title="AI Assistant Preferences" rows={DIALOG_ASSISTANT_FIELDS} draft={draft} editing={editing} onChange={setDraft} />
                  {templatesOffered && (
                    <section className="project-section">
                      {(
                        [
                          ["Inline", "AI Assistant Inline Context", "Customize the prompt template used for inline suggestions"],
                          ["Chat", "AI Assistant Chat Context", "Customize the system prompt used for chat conversations"],
                        ] as const
                      ).map(([type, label, line]) => (
                        <div key={type} className="project-field project-field--row">
                          <div>
                            <p>{label}</p>
                            <p className="project-muted">{line}</p>
                          </div>
                          <Button size="sm" variant="secondary" onClick={() => setTemplate(type)}>
                            Edit
                          </Button>
                        </div>
                      ))}
                    </section>
                  )}
                </>
              )}
              <section className="project-section">
                <h3 className="project-section__title">Project Info</h3>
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
              <KnowledgeBaseCard projectId={projectId} />
              <section className="project-section project-danger">
                <h3 className="project-section__title">Danger Zone</h3>
                <p className="project-muted">Once you delete a project, there is no going back. Please be certain.</p>
                <Button variant="danger" size="sm" disabled={busy === "deleting" || editing} onClick={() => void remove()}>
                  {busy === "deleting" ? "Deleting..." : "Delete Project"}
                </Button>
              </section>
            </>
          )
        )}
      </div>
      {template !== null && <LlmContextEditor projectId={projectId} contextType={template} onClose={() => setTemplate(null)} />}
    </Modal>
  );
}
