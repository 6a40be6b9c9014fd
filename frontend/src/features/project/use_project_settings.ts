// One project's settings row as the settings dialog and the settings screen both
// hold it: loaded with the project, edited as a draft, saved and announced, and the
// project's deletion. Each view draws it and asks before deleting in its own way. An
// agent's change of the project or its settings shows at once; unsaved edits are kept.
import { useEffect, useRef, useState } from "react";
import { deleteProject, getProject, getProjectSettings, saveProjectSettings } from "../../bindings/commands";
import type { Project, ProjectSettings } from "../../bindings/types";
import { useAgentChanges } from "../../ipc/agent_changes";
import { CoalescedRefresh } from "../../ipc/coalesced_refresh";
import { settled } from "../../ipc/settled";
import { keptDraftMessage, rebaseDraft } from "../shell/agent_rebase";
import { failureMessage, userMessage } from "../shell/error_sentences";
import { ToastService } from "../shell/toast_service";
import { announceSettings } from "../document_views/settings_events";
import { deleteWithOpenDocuments } from "../editor/document_moves";
import { saveInputFrom, type SettingsDraft } from "./settings_input";

export function useProjectSettings(projectId: string, onSaved?: (saved: ProjectSettings) => void) {
  const [project, setProject] = useState<Project | null>(null);
  const [settings, setSettings] = useState<ProjectSettings | null>(null);
  const [draft, setDraft] = useState<SettingsDraft>({});
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  // A field whose text cannot be saved, such as a word count that is not a number; the
  // views refuse to save while there is one.
  const [fieldProblem, setFieldProblem] = useState<string | null>(null);
  const latest = useRef({ settings, draft, saving: false, due: false });
  latest.current = { ...latest.current, settings, draft };

  // Without unsaved edits the agent's row is shown; with them the fields the writer changed
  // stay theirs and the others take the agent's values, and the writer is told. A change
  // announced during a save is looked at once the save has ended.
  const [agentReads] = useState(
    () =>
      new CoalescedRefresh(async () => {
        if (latest.current.saving) {
          latest.current.due = true;
          return;
        }
        const [loadedProject, loaded] = await Promise.all([getProject(projectId), getProjectSettings(projectId)]);
        if (loadedProject.status === "ok") setProject(loadedProject.data);
        const { settings: base, draft: edited, saving } = latest.current;
        if (loaded.status === "error" || saving || JSON.stringify(loaded.data) === JSON.stringify(base)) return;
        const { draft: next, keptEdits } = rebaseDraft<SettingsDraft>(base ?? {}, edited, loaded.data ?? {});
        setSettings(loaded.data);
        setDraft(next);
        if (keptEdits) ToastService.show(keptDraftMessage("the project settings"), 8000);
      }),
  );
  useAgentChanges({ projectId, domains: ["project", "settings"] }, "ProjectSettings", () => void agentReads.request());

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
    return () => {
      live = false;
    };
  }, [projectId]);

  /** Saves `from` as the row: true once saved, false after showing why it was not. */
  const save = async (from: SettingsDraft): Promise<boolean> => {
    latest.current.saving = true;
    const result = await settled(saveProjectSettings(saveInputFrom(projectId, from)));
    latest.current.saving = false;
    if (result.status === "ok") latest.current = { ...latest.current, settings: result.data, draft: result.data };
    if (latest.current.due) {
      latest.current.due = false;
      void agentReads.request();
    }
    if (result.status === "error") {
      console.error("Failed to save project settings:", result.error);
      setError(failureMessage(result));
      return false;
    }
    setError(null);
    setSettings(result.data);
    setDraft(result.data);
    onSaved?.(result.data);
    announceSettings(result.data);
    return true;
  };

  /** Deletes the project, already confirmed: true once gone, false after showing why not. */
  const remove = async (): Promise<boolean> => {
    const result = await deleteWithOpenDocuments(projectId, "", () => settled(deleteProject(projectId)));
    if (result.status === "error") {
      console.error("Failed to delete project:", result.error);
      setError(failureMessage(result));
      return false;
    }
    return true;
  };

  return { project, settings, draft, setDraft, loading, error, fieldProblem, setFieldProblem, save, remove };
}
