// The project settings dialog of the project menu: details and preferences, the
// assistant's prompt templates, the knowledge base and the project's deletion.
import { useState } from "react";
import type { ContextType, ProjectSettings } from "../../bindings/types";
import { Button } from "../../ui/button";
import { Modal } from "../../ui/modal";
import { ConfirmService } from "../shell/confirm_service";
import { KnowledgeBaseCard } from "./knowledge_base_card";
import { LlmContextEditor } from "./llm_context_editor";
import { ASSISTANT_FIELDS, DETAIL_FIELDS, SettingsSection } from "./settings_fields";
import type { SettingsDraft } from "./settings_input";
import { DangerZone, ProjectTimes, SettingsError, SettingsLoading } from "./settings_panels";
import { useProjectSettings } from "./use_project_settings";

const DIALOG_ASSISTANT_FIELDS = ASSISTANT_FIELDS.filter((row) => row.id === "ai_style" || row.id === "enable_tts");

interface Props {
  projectId: string;
  onClose: () => void;
  onDeleted: () => void;
  onSaved: (saved: ProjectSettings) => void;
}

export function ProjectSettingsDialog({ projectId, onClose, onDeleted, onSaved }: Props) {
  const { project, settings, draft, setDraft, loading, error, fieldProblem, setFieldProblem, save: saveSettings, remove: deleteThisProject } = useProjectSettings(projectId, onSaved);
  const [editing, setEditing] = useState(false);
  const [busy, setBusy] = useState<"saving" | "creating" | "deleting" | null>(null);
  const [template, setTemplate] = useState<ContextType | null>(null);

  const save = async (from: SettingsDraft, mode: "saving" | "creating") => {
    setBusy(mode);
    const saved = await saveSettings(from);
    setBusy(null);
    if (saved) setEditing(mode === "creating");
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
    const deleted = await deleteThisProject();
    setBusy(null);
    if (deleted) onDeleted();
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
              <Button size="sm" disabled={busy === "saving" || fieldProblem !== null} onClick={() => void save(draft, "saving")}>
                {busy === "saving" ? "Saving..." : "Save"}
              </Button>
            </div>
          )}
        </div>
        <SettingsError error={error} />
        {loading ? (
          <SettingsLoading />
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
                  <SettingsSection title="Project Details" rows={DETAIL_FIELDS} draft={draft} editing={editing} onChange={setDraft} onProblem={setFieldProblem} />
                  <SettingsSection title="AI Assistant Preferences" rows={DIALOG_ASSISTANT_FIELDS} draft={draft} editing={editing} onChange={setDraft} />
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
                </>
              )}
              <ProjectTimes title="Project Info" project={project} />
              <KnowledgeBaseCard projectId={projectId} />
              <DangerZone deleting={busy === "deleting"} editing={editing} size="sm" onDelete={() => void remove()} />
            </>
          )
        )}
      </div>
      {template !== null && <LlmContextEditor projectId={projectId} contextType={template} onClose={() => setTemplate(null)} />}
    </Modal>
  );
}
