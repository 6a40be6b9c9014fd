// One project's settings row as the settings dialog and the settings screen both
// hold it: loaded with the project, edited as a draft, saved and announced, and the
// project's deletion. Each view draws it and asks before deleting in its own way.
import { useEffect, useState } from "react";
import { deleteProject, getProject, getProjectSettings, saveProjectSettings } from "../../bindings/commands";
import type { Project, ProjectSettings } from "../../bindings/types";
import { userMessage } from "../shell/error_sentences";
import { announceSettings } from "./settings_events";
import { saveInputFrom, type SettingsDraft } from "./settings_input";

export function useProjectSettings(projectId: string, onSaved?: (saved: ProjectSettings) => void) {
  const [project, setProject] = useState<Project | null>(null);
  const [settings, setSettings] = useState<ProjectSettings | null>(null);
  const [draft, setDraft] = useState<SettingsDraft>({});
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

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
    const result = await saveProjectSettings(saveInputFrom(projectId, from)).catch((failure: unknown) => ({ status: "error" as const, error: String(failure) }));
    if (result.status === "error") {
      console.error("Failed to save project settings:", result.error);
      setError(userMessage(result.error));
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
    const result = await deleteProject(projectId).catch((failure: unknown) => ({ status: "error" as const, error: String(failure) }));
    if (result.status === "error") {
      console.error("Failed to delete project:", result.error);
      setError(userMessage(result.error));
      return false;
    }
    return true;
  };

  return { project, settings, draft, setDraft, loading, error, save, remove };
}
