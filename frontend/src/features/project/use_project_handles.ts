// Every handle of a project, for the views that offer or show them.
import { useCallback, useEffect, useState } from "react";
import { getAllProjectHandles } from "../../bindings/commands";
import type { HandleInfo } from "../../bindings/types";
import { userMessage } from "../shell/error_sentences";

export interface ProjectHandles {
  handles: HandleInfo[];
  loading: boolean;
  error: string | null;
  refresh: () => Promise<void>;
}

export function useProjectHandles(projectId: string | null): ProjectHandles {
  const [handles, setHandles] = useState<HandleInfo[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const refresh = useCallback(async () => {
    if (projectId === null) {
      setHandles([]);
      return;
    }
    setLoading(true);
    try {
      const result = await getAllProjectHandles(projectId);
      if (result.status === "ok") {
        setHandles(result.data);
        setError(null);
      } else {
        setHandles([]);
        setError(result.error);
      }
    } catch (failure) {
      console.error("Failed to load project handles:", failure);
      setHandles([]);
      setError(userMessage(failure));
    } finally {
      setLoading(false);
    }
  }, [projectId]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  return { handles, loading, error, refresh };
}
