// The project route while an agent renames, re-configures or deletes its project: the
// header shows the new name and settings, and a deleted project's view closes.
import { useEffect, useRef } from "react";
import { useNavigate } from "react-router-dom";
import { getProject, listProjects } from "../../bindings/commands";
import { useAgentChanges } from "../../ipc/agent_changes";
import { ToastService } from "../shell/toast_service";

export const PROJECT_DELETED_TEXT = "This project was deleted.";

export type ProjectReading = { state: "found"; name: string } | { state: "deleted" } | { state: "unknown" };

/** The project as it stands; deleted only when the project list, read, no longer holds it. */
export async function readProject(projectId: string): Promise<ProjectReading> {
  const project = await getProject(projectId).catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
  if (project.status === "ok") return { state: "found", name: project.data.name };
  const list = await listProjects().catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
  if (list.status === "error") return { state: "unknown" };
  return list.data.some((listed) => listed.id === projectId) ? { state: "unknown" } : { state: "deleted" };
}

export interface ProjectFollowers {
  onRenamed: (name: string) => void;
  onSettingsChanged: () => void;
}

export function useProjectFollow(projectId: string, { onRenamed, onSettingsChanged }: ProjectFollowers): void {
  const navigate = useNavigate();
  // A reading that arrives after the header has gone (another project is open) changes nothing.
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  useAgentChanges({ projectId, domains: ["project", "settings"] }, "ProjectHeader", (change) => {
    if (change.domain === "settings") return onSettingsChanged();
    void readProject(projectId).then((reading) => {
      if (!live.current) return;
      if (reading.state === "found") onRenamed(reading.name);
      if (reading.state !== "deleted") return;
      ToastService.show(PROJECT_DELETED_TEXT, 8000);
      void navigate("/", { replace: true });
    });
  });
}
