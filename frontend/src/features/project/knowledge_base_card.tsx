// The project's knowledge base in the settings dialog: its statistics, indexing and reset.
import { useEffect } from "react";
import { Button } from "../../ui/button";
import { embeddingService } from "../engines/embedding_service";
import { knowledgeBaseService } from "../engines/knowledge_base_service";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { ConfirmService } from "../shell/confirm_service";
import { storageSize } from "./metadata_rules";

export function KnowledgeBaseCard({ projectId }: { projectId: string }) {
  const embedding = useServiceSnapshot(embeddingService);
  const knowledge = useServiceSnapshot(knowledgeBaseService);

  useEffect(() => {
    if (embedding.isReady) void knowledgeBaseService.loadStats(projectId);
  }, [embedding.isReady, projectId]);

  const stats = knowledge.stats;
  const hasChunks = stats !== null && stats.total_chunks > 0;
  const clear = async () => {
    const yes = await ConfirmService.confirm({
      title: "Reset Knowledge Base",
      message: "This will delete all indexed data for this project. The knowledge base will be rebuilt on next index.",
      confirmLabel: "Reset",
      confirmVariant: "danger",
    });
    if (yes) await knowledgeBaseService.reset(projectId);
  };

  return (
    <section className="project-section">
      <h3 className="project-section__title">Knowledge Base</h3>
      <p className="project-muted">Index project files for semantic search. Used by the RAG agent when the Files toggle is active in chat.</p>
      {!embedding.isReady ? (
        <p className="project-note">Embedding model not loaded. Download it from Settings &gt; Models to enable indexing.</p>
      ) : (
        <>
          {stats !== null && (
            <dl className="project-stats">
              <div>
                <dt>Files indexed</dt>
                <dd>{stats.file_count}</dd>
              </div>
              <div>
                <dt>Passages found</dt>
                <dd>{stats.file_chunks}</dd>
              </div>
              <div>
                <dt>Conversations saved</dt>
                <dd>{stats.conversation_count}</dd>
              </div>
              <div>
                <dt>Storage used</dt>
                <dd>{storageSize(stats.db_size_bytes)}</dd>
              </div>
            </dl>
          )}
          {knowledge.isIndexing && knowledge.indexingProgress?.current !== undefined && (
            <p className="project-note">{`Reading your files… ${knowledge.indexingProgress.current} of ${knowledge.indexingProgress.total ?? "?"}`}</p>
          )}
          {knowledge.error !== null && <p className="files-dialog__error">{knowledge.error}</p>}
          <div className="project-row">
            <Button size="sm" disabled={knowledge.isIndexing} onClick={() => void knowledgeBaseService.indexProject(projectId)}>
              {knowledge.isIndexing ? "Reading…" : hasChunks ? "Re-index All Files" : "Index Project"}
            </Button>
            {hasChunks && (
              <Button size="sm" variant="secondary" onClick={() => void clear()}>
                Clear Knowledge Base
              </Button>
            )}
          </div>
        </>
      )}
    </section>
  );
}
